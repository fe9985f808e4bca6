#pragma once

// The digest of a file's contents as the contents marks carry it (SHA-256 over the SHA-256 digests of each 4 MiB
// stretch), computed by coreutils' split and OpenSSL's dgst alone: our own digest plays no part in it.

#include <cstdio>
#include <string>

namespace qvtest {

inline std::string independentDigestOf(std::string const& file)
{
    std::string const command
        = "split -b 4194304 --filter='openssl dgst -sha256 -binary' '" + file + "' | openssl dgst -sha256 -r";
    std::FILE* const pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    char digest[65] = {};
    std::size_t const got = std::fread(digest, 1, 64, pipe);
    ::pclose(pipe);
    return std::string(digest, got);
}

} // namespace qvtest
