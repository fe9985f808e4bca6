#include "thisapp/OutputPath.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace thisapp::internal {

namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

} // namespace

std::string folderOf(std::string const& path)
{
    std::size_t const slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

nimbral::gen::Result followOutputLinks(std::string path, std::string& end)
{
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info
        {
        };
        bool const missing = ::lstat(path.c_str(), &info) != 0;
        if (missing && errno != ENOENT)
            return errnoResult(errno);
        if (missing || !S_ISLNK(info.st_mode)) {
            end = path;
            return {};
        }
        std::vector<char> next(PATH_MAX);
        ssize_t const length = ::readlink(path.c_str(), next.data(), next.size());
        if (length < 0)
            return errnoResult(errno);
        std::string const named(next.data(), static_cast<std::size_t>(length));
        // An empty link text is read as a relative one.
        path = !named.empty() && named.front() == '/' ? named : folderOf(path) + "/" + named;
    }
    return errnoResult(ELOOP);
}

} // namespace thisapp::internal
