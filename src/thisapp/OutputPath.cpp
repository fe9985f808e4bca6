#include "thisapp/OutputPath.h"

#include "thisapp/FileIdentity.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/JobCodes.h"
#include "thisapp/OutputTestSeam.h"
#include "thisapp/SideFileName.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace thisapp::internal {

namespace {

using nimbral::gen::Result;

// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

// One component of the path still to walk. fromLink: it comes from a link's text, not from the path given.
struct SStep
{
    std::string name;
    bool fromLink = false;
};

// The components of a path, in order; a path ending in "/" ends in an empty one.
std::deque<SStep> stepsOf(std::string const& path)
{
    std::deque<SStep> steps;
    std::size_t start = 0;
    for (;;) {
        std::size_t const slash = path.find('/', start);
        steps.push_back({path.substr(start, slash == std::string::npos ? std::string::npos : slash - start)});
        if (slash == std::string::npos)
            return steps;
        start = slash + 1;
    }
}

int openFolder(char const* path)
{
    return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Whether folder is on the kernel's /proc, whose links stand for open files rather than name them.
bool onProcFs(int folder)
{
    struct statfs info
    {
    };
    return ::fstatfs(folder, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// Whether a program reads the pipe open for writing as fd. An unnamed pipe opens without one, unlike a FIFO; the
// kernel marks its write end with an error while nothing reads.
bool hasReader(int fd)
{
    pollfd end{fd, POLLOUT, 0};
    return ::poll(&end, 1, 0) >= 0 && (end.revents & POLLERR) == 0;
}

// The text of the link opened as fd (O_PATH | O_NOFOLLOW), or the errno.
int readLink(int fd, std::string& text)
{
    std::vector<char> buffer(PATH_MAX);
    ssize_t const length = ::readlinkat(fd, "", buffer.data(), buffer.size());
    if (length < 0)
        return errno;
    text.assign(buffer.data(), static_cast<std::size_t>(length));
    return 0;
}

// The walk of one path; its state is the folder reached and the steps left.
class CWalk
{
public:
    CWalk(bool followLastLink, SOutputEnd& end)
        : m_followLastLink(followLastLink)
        , m_end(end)
    { }

    Result run(std::string const& path)
    {
        if (path.empty())
            return errnoResult(ENOENT);
        m_steps = stepsOf(path);
        m_end.setFolder(openFolder(path.front() == '/' ? "/" : "."));
        if (m_end.folder < 0)
            return errnoResult(errno);
        while (!m_steps.empty()) {
            SStep const step = m_steps.front();
            m_steps.pop_front();
            bool const last = m_steps.empty();
            if (!last && (step.name.empty() || step.name == "."))
                continue;
            if (last && step.name.empty())
                return codes::OutputNoName;
            bool done = false;
            Result const taken = take(step, last, done);
            if (taken.isSet() || done)
                return taken;
        }
        return {};
    }

private:
    // Opens the entry of step in the folder reached and goes on from it; done once the walk has its end.
    Result take(SStep const& step, bool last, bool& done)
    {
        int const fd = ::openat(m_end.folder, step.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT)
                return errnoResult(errno);
            done = true;
            return missingFrom(step, last);
        }
        struct stat info
        {
        };
        if (::fstat(fd, &info) != 0) {
            int const err = errno;
            ::close(fd);
            return errnoResult(err);
        }
        if (S_ISLNK(info.st_mode) && (!last || m_followLastLink)) {
            Result const followed = follow(fd, step.name, last, info);
            ::close(fd);
            return followed;
        }
        // A link at the end that is not followed is never written: it is judged only as being there.
        Result const judged = S_ISLNK(info.st_mode) ? Result{} : judgeReached(step.name, fd, info);
        if (judged.isSet() || last) {
            ::close(fd);
            done = true;
            return judged.isSet() ? judged : ended(step.name, info);
        }
        if (!S_ISDIR(info.st_mode)) {
            ::close(fd);
            return errnoResult(ENOTDIR);
        }
        m_end.setFolder(fd);
        return {};
    }

    Result ended(std::string const& name, struct stat const& info)
    {
        m_end.name = name;
        m_end.exists = true;
        m_end.entry = info;
        return {};
    }

    // An entry reached by name is judged in the folder it was found in; the folder a ".." leads to is judged in its
    // own parent, where it stands as an entry.
    Result judgeReached(std::string const& name, int fd, struct stat const& info)
    {
        if (name != "..")
            return judgeSharedFolderEntry(m_end.folder, info);
        int const parent = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0)
            return errnoResult(errno);
        Result const judged = judgeSharedFolderEntry(parent, info);
        ::close(parent);
        return judged;
    }

    // The link's text takes its place among the steps left; an absolute one starts again at the root. A link of the
    // kernel's is opened instead.
    Result follow(int fd, std::string const& name, bool last, struct stat const& info)
    {
        Result const judged = judgeSharedFolderEntry(m_end.folder, info);
        if (judged.isSet())
            return judged;
        if (onProcFs(m_end.folder))
            return throughKernel(name, last);
        if (++m_hops > kMaxLinkHops)
            return errnoResult(ELOOP);
        std::string text;
        int const err = readLink(fd, text);
        if (err != 0)
            return errnoResult(err);
        std::deque<SStep> steps = stepsOf(text);
        for (SStep& step : steps)
            step.fromLink = true;
        // An empty link text is read as a relative one.
        if (!text.empty() && text.front() == '/') {
            steps.pop_front();
            m_end.setFolder(openFolder("/"));
            if (m_end.folder < 0)
                return errnoResult(errno);
        }
        m_steps.insert(m_steps.begin(), steps.begin(), steps.end());
        return {};
    }

    // What a link of the kernel's stands for, opened by the kernel: a folder on the way, or the output at the end. The
    // output is opened for writing here, as a shell redirect opens it, without creating or emptying anything.
    Result throughKernel(std::string const& name, bool last)
    {
        int const fd = ::openat(m_end.folder, name.c_str(), O_PATH | (last ? 0 : O_DIRECTORY) | O_CLOEXEC);
        if (fd < 0)
            return errnoResult(errno);
        struct stat info
        {
        };
        if (::fstat(fd, &info) != 0) {
            int const err = errno;
            ::close(fd);
            return errnoResult(err);
        }
        if (!last) {
            m_end.setFolder(fd);
            return {};
        }
        ::close(fd);
        ended(name, info);
        if (S_ISREG(info.st_mode))
            return codes::OutputThroughDescriptor;
        // A folder is refused as any folder at the output is.
        if (S_ISDIR(info.st_mode))
            return {};
        return openForWriting(name, info);
    }

    Result openForWriting(std::string const& name, struct stat const& found)
    {
        // Without blocking: a pipe that no program reads is refused at once, as a FIFO is. A terminal does not become
        // the process's controlling one.
        int const fd = ::openat(m_end.folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return errno == ENXIO && S_ISFIFO(found.st_mode) ? codes::OutputNotRead : errnoResult(errno);
        m_end.opened = fd;
        struct stat info
        {
        };
        if (::fstat(fd, &info) != 0)
            return errnoResult(errno);
        if (SFileId::fromStat(info) != SFileId::fromStat(found))
            return codes::OutputChanged;
        return S_ISFIFO(info.st_mode) && !hasReader(fd) ? codes::OutputNotRead : Result{};
    }

    // Nothing at step: a new output, or folders to make on the way to it. Only plain names of the path given are
    // made: the system itself walks no "." or ".." below a folder that does not exist, and a folder named by a link
    // that leads nowhere is not made through it, however deep it lies.
    Result missingFrom(SStep const& step, bool last)
    {
        if (last) {
            m_end.name = step.name;
            return {};
        }
        if (step.fromLink)
            return errnoResult(ENOTDIR);
        m_end.missing.push_back(step.name);
        while (m_steps.size() > 1) {
            std::string const name = m_steps.front().name;
            m_steps.pop_front();
            if (name == "..")
                return errnoResult(ENOENT);
            if (!name.empty() && name != ".")
                m_end.missing.push_back(name);
        }
        m_end.name = m_steps.front().name;
        if (m_end.name.empty())
            return codes::OutputNoName;
        return m_end.name == "." || m_end.name == ".." ? errnoResult(ENOENT) : Result{};
    }

    bool const m_followLastLink;
    SOutputEnd& m_end;
    std::deque<SStep> m_steps;
    int m_hops = 0;
};

} // namespace

SOutputEnd::~SOutputEnd()
{
    setFolder(-1);
    if (opened >= 0)
        ::close(opened);
}

SOutputEnd::SOutputEnd(SOutputEnd&& other) noexcept
    : folder(std::exchange(other.folder, -1))
    , missing(std::move(other.missing))
    , name(std::move(other.name))
    , exists(other.exists)
    , entry(other.entry)
    , opened(std::exchange(other.opened, -1))
{ }

SOutputEnd& SOutputEnd::operator=(SOutputEnd&& other) noexcept
{
    if (this != &other) {
        setFolder(std::exchange(other.folder, -1));
        missing = std::move(other.missing);
        name = std::move(other.name);
        exists = other.exists;
        entry = other.entry;
        if (opened >= 0)
            ::close(opened);
        opened = std::exchange(other.opened, -1);
    }
    return *this;
}

void SOutputEnd::setFolder(int fd)
{
    if (folder >= 0)
        ::close(folder);
    folder = fd;
}

Result walkOutputPath(std::string const& path, bool followLastLink, SOutputEnd& end)
{
    end = SOutputEnd();
    return CWalk(followLastLink, end).run(path);
}

Result judgeSharedFolderEntry(int folder, struct stat const& entry)
{
    if (entry.st_uid == ::geteuid() || entry.st_uid == 0)
        return {};
    struct stat info
    {
    };
    if (::fstat(folder, &info) != 0)
        return errnoResult(errno);
    bool const shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    if (!shared || entry.st_uid == info.st_uid)
        return {};
    return codes::OutputThroughOthersEntry;
}

int tryMakeFile(int folder, std::string const& name)
{
    nimbral::io::CUniqueFd fd;
    std::string partialName;
    int const err = openSideFile(folder, name, outputTestHooks().namedFilesOnly, fd, partialName);
    if (err != 0)
        return err;
    if (!partialName.empty())
        ::unlinkat(folder, partialName.c_str(), 0);
    return 0;
}

CMadeFolders::~CMadeFolders()
{
    bool removing = true;
    for (auto made = m_made.rbegin(); made != m_made.rend(); ++made) {
        removing = removing && ::unlinkat(made->first, made->second.c_str(), AT_REMOVEDIR) == 0;
        ::close(made->first);
    }
}

Result CMadeFolders::makeFor(SOutputEnd& end)
{
    while (!end.missing.empty()) {
        std::string const name = end.missing.front();
        end.missing.erase(end.missing.begin());
        bool const made = ::mkdirat(end.folder, name.c_str(), 0777) == 0;
        // Another process may have made it meanwhile; whatever else stands there is refused by the open below.
        if (!made && errno != EEXIST)
            return errnoResult(errno);
        if (made) {
            m_made.emplace_back(::fcntl(end.folder, F_DUPFD_CLOEXEC, 0), name);
            int const err = syncFolder(end.folder);
            if (err != 0)
                return errnoResult(err);
        }
        int const next = ::openat(end.folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return errnoResult(errno);
        // A folder that appeared since the walk found none: in a shared sticky folder, one that another user made
        // would take the output into their hands (their folder, their default access list), as a planted link would.
        struct stat appeared
        {
        };
        Result const judged = made          ? Result{}
            : ::fstat(next, &appeared) != 0 ? errnoResult(errno)
                                            : judgeSharedFolderEntry(end.folder, appeared);
        if (judged.isSet()) {
            ::close(next);
            return judged;
        }
        end.setFolder(next);
    }
    return {};
}

void CMadeFolders::keep()
{
    for (auto const& made : m_made)
        ::close(made.first);
    m_made.clear();
}

} // namespace thisapp::internal
