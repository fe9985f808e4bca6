#pragma once

#include <unistd.h>
#include <utility>

namespace nimbral::io {

// Owns one POSIX descriptor and closes it when it goes: every early return, failure path and move closes what it
// should, once. -1 holds nothing. Errors of close are not reported: a descriptor is closed only where its data no
// longer matters (a file that had to reach the disk was flushed with fsync, whose error counts).
class CUniqueFd
{
public:
    CUniqueFd() = default;
    explicit CUniqueFd(int fd)
        : m_fd(fd)
    { }
    ~CUniqueFd() { reset(); }
    CUniqueFd(CUniqueFd&& other) noexcept
        : m_fd(other.release())
    { }
    CUniqueFd& operator=(CUniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    CUniqueFd(CUniqueFd const&) = delete;
    CUniqueFd& operator=(CUniqueFd const&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    explicit operator bool() const { return valid(); }

    // Gives the descriptor up to the caller, who closes it.
    int release() { return std::exchange(m_fd, -1); }

    // Closes the descriptor held and holds fd instead.
    void reset(int fd = -1)
    {
        int const old = std::exchange(m_fd, fd);
        if (old >= 0)
            ::close(old);
    }

private:
    int m_fd = -1;
};

} // namespace nimbral::io
