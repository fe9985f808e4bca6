/*
 * Checks that a path names a file, reads up to its first four bytes and has them classified as a
 * byte-order mark code.
 */
#include "file/DetectEncoding.h"

#include "file/FileCodes.h"
#include "io/Descriptor.h"

#include <cstdio>
#include <sys/stat.h>

namespace nimbral::file {

namespace internal {

bool passesFileTest(std::string const& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 0xA000) != 0;
}

} // namespace internal

gen::Result detectEncoding(std::string const& path, int& encoding)
{
    // Reset first so that every error return leaves encoding at None.
    encoding = io::encoding::None;
    if (path.empty())
        return codes::EmptyFileName;
    if (!internal::passesFileTest(path))
        return codes::NotAFile;
    std::FILE* file = io::internal::openFileForReading(path.c_str());
    if (file == nullptr)
        return codes::OpenFailed;
    unsigned char mark[4] = {};
    std::size_t count = std::fread(mark, 1, sizeof mark, file);
    std::fclose(file);
    // count may be below four for a short file, so only the bytes actually read are judged.
    encoding = io::encodingOfMark(mark, count);
    return {};
}

} // namespace nimbral::file
