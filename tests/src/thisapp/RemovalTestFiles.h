#pragma once

// What the input removal's tests share: small files written and read back, and the note of a broken lease.

#include "io/UniqueFd.h"

#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace removaltest {

// Set when the kernel tells this process that a lease it holds is broken (the removal asks for SIGURG).
inline volatile std::sig_atomic_t g_leaseBroken = 0;

inline void noteLeaseBroken(int)
{
    g_leaseBroken = 1;
}

inline bool writeFile(std::string const& path, std::string const& bytes)
{
    nimbral::io::CUniqueFd const file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    return file.valid() && ::write(file.get(), bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// The file's first bytes (up to 64), or "gone".
inline std::string contentsOf(std::string const& path)
{
    nimbral::io::CUniqueFd const file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return "gone";
    char buffer[64];
    ssize_t const got = ::read(file.get(), buffer, sizeof buffer);
    return got < 0 ? "unreadable" : std::string(buffer, std::size_t(got));
}

} // namespace removaltest
