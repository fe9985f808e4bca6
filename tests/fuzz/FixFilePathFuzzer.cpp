// fixFilePath turns a local file URL ("file:///", that letter case only) into its absolute path, keeping the
// third slash as the root, changes nothing else, and says whether it changed the path.
#include "FuzzSupport.h"

#include "thisapp/FilePathFix.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QString const original = QString::fromUtf8(reinterpret_cast<char const*>(data), static_cast<int>(size));
    QString path = original;
    bool const isUrl = original.startsWith(QLatin1String("file:///"), Qt::CaseSensitive);
    QV_FUZZ_CHECK(nimbral::qfile::fixFilePath(path) == isUrl);
    QV_FUZZ_CHECK(path == (isUrl ? original.mid(7) : original));
    return 0;
}
