// The translation-file reader must find the same includes and entries whether the file comes through the
// UTF-8 file stream (line by line, after the byte-order mark) or as the same bytes from memory.
#include "FuzzSupport.h"

#include "i18n/TrResReader.h"
#include "io/ByteOrderMark.h"
#include "io/IStreamBytes.h"
#include "io/IStreamText.h"
#include "io/IStreamUtf8File.h"

#include <vector>

namespace {

// Records each callback as a vector of strings, led by the event's name and followed by its
// arguments in order. A whole read then becomes one value that two readers can compare with ==,
// which also checks the order of the includes and entries.
class Recorder : public nimbral::trres::internal::ITrResReadCallback<char>
{
public:
    void include(String const& path) override { events.push_back({"include", path}); }
    void entry(String const& context, String const& source, String const& translation) override
    {
        events.push_back({"entry", context, source, translation});
    }
    void idEntry(String const& id, String const& context, String const& source, String const& translation) override
    {
        events.push_back({"idEntry", id, context, source, translation});
    }
    void idTranslation(String const& id, String const& translation) override
    {
        events.push_back({"idTranslation", id, translation});
    }

    std::vector<std::vector<std::string>> events;
};

// A fresh reader and recorder are used for each stream, so no events carry over between the three
// reads. The read must succeed for any bytes at all.
std::vector<std::vector<std::string>> readFrom(nimbral::io::internal::IIStream<char>& stream)
{
    Recorder recorder;
    QV_FUZZ_CHECK(nimbral::trres::internal::TrResReader().read(&stream, &recorder).isOk());
    return recorder.events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const file(reinterpret_cast<char const*>(data), size);
    // Only the first four bytes are passed in, as no mark is longer. markLength of the detected
    // code says how many bytes to drop, leaving the text that the file stream hands on after the
    // mark.
    int const mark = nimbral::io::encodingOfMark(data, std::min<std::size_t>(size, 4));
    std::string const text = file.substr(static_cast<std::size_t>(nimbral::io::markLength(mark)));

    nimbral::io::IStreamUtf8File fromFile;
    // The file stream gets the whole input, mark included, from a scratch file.
    QV_FUZZ_CHECK(fromFile.open(qvfuzz::writeScratchFile("translations.tr", file).c_str()).isOk());
    auto const fileEvents = readFrom(fromFile);

    nimbral::io::IStreamBytes fromBytes;
    // Both memory streams get the bytes with the mark already removed, so they must produce
    // exactly the events the file stream produced.
    fromBytes.setBytes(std::vector<char>(text.begin(), text.end()));
    QV_FUZZ_CHECK(readFrom(fromBytes) == fileEvents);

    nimbral::io::internal::IStreamText<char> fromText;
    fromText.setText(text.data(), static_cast<long>(text.size()));
    QV_FUZZ_CHECK(readFrom(fromText) == fileEvents);
    return 0;
}
