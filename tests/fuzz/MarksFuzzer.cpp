// The stored texts of a file's contents mark and of a backup copy's origin, which anyone who may write the file can
// set: a text is taken only where writing the record back gives that very text.
#include "FuzzSupport.h"

#include "thisapp/ContentsMarks.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);
    thisapp::internal::SContentsMark mark;
    if (thisapp::internal::SContentsMark::parse(text, mark)) {
        QV_FUZZ_CHECK(mark.state != thisapp::internal::SContentsMark::EState::None);
        QV_FUZZ_CHECK(mark.text() == text);
        QV_FUZZ_CHECK(mark.digest.size() == 64);
        // A folder path is one the system takes whole, never relative.
        QV_FUZZ_CHECK(mark.copyFolderPath.empty()
            || (mark.copyFolderPath.front() == '/' && mark.copyFolderPath.find('\0') == std::string::npos));
    }
    thisapp::internal::SBackupOrigin origin;
    if (thisapp::internal::SBackupOrigin::parse(text, origin)) {
        QV_FUZZ_CHECK(origin.text() == text);
        // Both digests or neither (an earlier version's origin, kept as it was).
        QV_FUZZ_CHECK(origin.knowsContents() ? origin.digest.size() == 64 && origin.wholeDigest.size() == 64
                                             : origin.wholeDigest.empty() && !origin.olderFormatText.empty());
    }
    return 0;
}
