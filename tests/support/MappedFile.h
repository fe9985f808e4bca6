#pragma once

#include <cstddef>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvtest {

// A file mapped shared and writable, its descriptor closed at once: a writer that holds the file through the mapping
// alone, as long as this lives. A write through it may change the file without an event or a time moved.
class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile()
    {
        if (m_at != MAP_FAILED)
            ::munmap(m_at, m_size);
    }
    MappedFile(MappedFile const&) = delete;
    MappedFile& operator=(MappedFile const&) = delete;

    // Maps the whole of the file at path (not empty); false where it cannot be.
    bool mapShared(char const* path)
    {
        int const fd = ::open(path, O_RDWR | O_CLOEXEC);
        struct stat info = {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        m_size = static_cast<std::size_t>(info.st_size);
        m_at = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return m_at != MAP_FAILED;
    }

    char* bytes() const { return static_cast<char*>(m_at); }

private:
    void* m_at = MAP_FAILED;
    std::size_t m_size = 0;
};

} // namespace qvtest
