#include "io/Descriptor.h"

#include "io/IoCodes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbral::io::internal {

gen::Result openDescriptor(char const* path, int flags, int& fd, std::int64_t& size)
{
    int opened = ::open(path, flags, 0660);
    if (opened < 0)
        return codes::fromErrno(errno);
    struct stat info
    {
    };
    if (::fstat(opened, &info) != 0) {
        int err = errno;
        ::close(opened);
        return codes::fromErrno(err);
    }
    fd = opened;
    size = static_cast<std::int64_t>(info.st_size);
    return {};
}

void closeDescriptor(sync::internal::SafeData<sync::Locker, int>& fd)
{
    fd.with([](int& value) {
        if (value >= 0)
            ::close(value);
        value = -1;
    });
}

} // namespace nimbral::io::internal
