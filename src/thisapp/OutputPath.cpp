#include "thisapp/OutputPath.h"

#include "io/FolderListing.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/JobCodes.h"
#include "thisapp/SideFileName.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <poll.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace thisapp::internal {

namespace {

using nimbral::gen::errnoResult;
using nimbral::gen::Result;
using nimbral::io::CUniqueFd;

// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

// Far more folders than any path from the root holds.
constexpr std::size_t kMaxFolderDepth = 65536;

// Where a component of the path still to walk comes from.
enum class EOrigin
{
    // The path given: a missing folder there is made.
    Given,
    // A link's text: a missing folder there is never made.
    Link,
    // The path from the root to the start folder, or to a folder a kernel link stands for: it must lead there.
    FolderPath,
    // Not a component: the walk must have reached the folder mustBe names.
    Arrival,
};

struct SStep
{
    std::string name;
    EOrigin origin = EOrigin::Given;
    SFileId mustBe;
};

// The components of a path, in order; a path ending in "/" ends in an empty one.
std::deque<SStep> stepsOf(std::string const& path, EOrigin origin)
{
    std::deque<SStep> steps;
    std::size_t start = 0;
    for (;;) {
        std::size_t const slash = path.find('/', start);
        steps.push_back(
            {path.substr(start, slash == std::string::npos ? std::string::npos : slash - start), origin, {}});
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

// The text of the link opened as fd (O_PATH | O_NOFOLLOW), or the errno. The buffer grows until the whole text fits.
// The kernel's links on /proc answer ENAMETOOLONG where the path they stand for is longer than a page, whatever the
// buffer.
int readLink(int fd, std::string& text)
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t const length = ::readlinkat(fd, "", buffer.data(), buffer.size());
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(length));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The name under which folder lists the entry that is the folder here (a folder on a mount of its own included: its
// name in folder leads to the mount's root). False where folder lists no such entry (here was deleted or moved away
// meanwhile) or cannot be listed.
bool nameIn(int folder, struct stat const& here, std::string& name)
{
    nimbral::io::CFolderListing listing(folder);
    if (!listing)
        return false;
    // The entry's own inode first; a mount point lists the inode beneath the mount, so every folder is asked after.
    for (bool const byInode : {true, false}) {
        listing.rewind();
        while (dirent const* const entry = listing.next()) {
            std::string const candidate = entry->d_name;
            if (candidate == "." || candidate == ".." || (byInode && entry->d_ino != here.st_ino)
                || (!byInode && entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
                continue;
            struct stat info
            {
            };
            if (::fstatat(folder, candidate.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)
                && SFileId::fromStat(info) == SFileId::fromStat(here)) {
                name = candidate;
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool kernelPath(int fd, std::string& path)
{
    char buffer[PATH_MAX];
    ssize_t const length = ::readlink(descriptorPath(fd).c_str(), buffer, sizeof buffer);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer) || buffer[0] != '/')
        return false;
    path.assign(buffer, static_cast<std::size_t>(length));
    return true;
}

// Going up stops at the first folder the kernel gives the path of, so only the folders deeper than a page are looked
// through for the entry that leads to the one below: those above it (a folder of root's that others may search but not
// list, 0711) need not be listed. The walk from the root checks that the path leads to the folder.
bool pathThroughParents(int fd, std::string& path)
{
    CUniqueFd current(::openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat here
    {
    };
    if (!current || ::fstat(current.get(), &here) != 0)
        return false;
    std::vector<std::string> names;
    std::string top;
    while (!kernelPath(current.get(), top)) {
        // Folders moved about while the walk goes up could keep it going.
        if (names.size() > kMaxFolderDepth)
            return false;
        CUniqueFd above(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat info
        {
        };
        if (!above || ::fstat(above.get(), &info) != 0)
            return false;
        // The root is its own "..".
        if (SFileId::fromStat(info) == SFileId::fromStat(here)) {
            top = "/";
            break;
        }
        std::string name;
        if (!nameIn(above.get(), here, name))
            return false;
        names.push_back(std::move(name));
        current = std::move(above);
        here = info;
    }
    path = top;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += (path.back() == '/' ? "" : "/") + *name;
    return true;
}

namespace {

// A link on /proc that names a place as any link does ("self" is "1234", "thread-self" "1234/task/1234"), rather
// than standing for an open file (an absolute path, or "pipe:[123]").
bool namesAPlace(std::string const& text)
{
    return !text.empty() && text.front() != '/' && text.find(":[") == std::string::npos;
}

// A folder where other users may put entries: everyone may write it, sticky or not, or it is sticky and its group may
// write it (the system's protected_regular=2 counts such folders too). A group folder without the sticky bit is
// shared on purpose: its members write each other's files.
bool othersMayWrite(struct stat const& folder)
{
    bool const sticky = (folder.st_mode & S_ISVTX) != 0;
    return (folder.st_mode & S_IWOTH) != 0 || (sticky && (folder.st_mode & S_IWGRP) != 0);
}

// Whether no user but this process's and root can put an entry in folder: a folder of theirs that neither its group
// nor others may write, or /dev itself, whose links (/dev/stdout, /dev/fd) are the system's wherever its owner shows
// as one this process cannot name. Links on /proc are the kernel's, judged as such where they are met.
bool systemsOwnFolder(int folder)
{
    struct stat info
    {
    };
    if (::fstat(folder, &info) != 0)
        return false;
    if ((info.st_uid == ::geteuid() || info.st_uid == 0) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    struct stat dev
    {
    };
    return ::stat("/dev", &dev) == 0 && S_ISDIR(dev.st_mode) && SFileId::fromStat(dev) == SFileId::fromStat(info);
}

// The walk of one path; its state is the folder reached and the steps left.
class CWalk
{
public:
    CWalk(bool followLastLink, EWalkFor purpose, SOutputEnd& end)
        : m_followLastLink(followLastLink)
        , m_purpose(purpose)
        , m_end(end)
    { }

    Result run(std::string const& path)
    {
        if (path.empty())
            return errnoResult(ENOENT);
        m_steps = stepsOf(path, EOrigin::Given);
        Result const started = path.front() == '/' ? fromRoot() : fromStartFolder();
        if (started.isSet())
            return started;
        while (!m_steps.empty()) {
            SStep const step = m_steps.front();
            m_steps.pop_front();
            bool const last = m_steps.empty();
            if (step.origin == EOrigin::Arrival) {
                Result const arrived = checkArrival(step.mustBe);
                if (arrived.isSet())
                    return arrived;
                continue;
            }
            if (!last && (step.name.empty() || step.name == "."))
                continue;
            if (last && step.name.empty())
                return codes::OutputNoName;
            if (std::optional<Result> const ended = take(step, last))
                return *ended;
        }
        return judgeReach();
    }

private:
    Result fromRoot()
    {
        m_end.folder.reset(openFolder("/"));
        return m_end.folder ? Result{} : errnoResult(errno);
    }

    // A relative path goes on from the start folder, reached from the root as an absolute path is.
    Result fromStartFolder()
    {
        CUniqueFd const start(openFolder("."));
        struct stat info
        {
        };
        if (!start || ::fstat(start.get(), &info) != 0)
            return errnoResult(errno);
        // The path of a start folder that was deleted, or lies outside this process's root, leads nowhere or elsewhere:
        // the walk refuses it when it does not arrive there.
        std::string path;
        if (!pathThroughParents(start.get(), path))
            return codes::OutputStartUnknown;
        goThrough(path, SFileId::fromStat(info));
        return fromRoot();
    }

    // The steps of the folder path, then the check that they led to the folder mustBe, before the steps left.
    void goThrough(std::string const& folderPath, SFileId mustBe)
    {
        std::deque<SStep> steps = stepsOf(folderPath, EOrigin::FolderPath);
        steps.push_back({std::string(), EOrigin::Arrival, mustBe});
        m_steps.insert(m_steps.begin(), steps.begin(), steps.end());
    }

    // Where a folder path leads to another folder than the one it was read from, something was moved or swapped
    // meanwhile: what the path judged is not what would be used.
    Result checkArrival(SFileId mustBe) const
    {
        struct stat info
        {
        };
        if (::fstat(m_end.folder.get(), &info) != 0)
            return errnoResult(errno);
        return SFileId::fromStat(info) == mustBe ? Result{} : codes::OutputStartUnknown;
    }

    // Opens the entry of step in the folder reached and goes on from it. The walk's result once it has ended, where it
    // ended judged (judgeReach) once.
    std::optional<Result> take(SStep const& step, bool last)
    {
        CUniqueFd fd(::openat(m_end.folder.get(), step.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) {
            if (errno != ENOENT)
                return errnoResult(errno);
            Result const missing = missingFrom(step, last);
            return missing.isSet() ? missing : judgeReach();
        }
        struct stat info
        {
        };
        if (::fstat(fd.get(), &info) != 0)
            return errnoResult(errno);
        if (S_ISLNK(info.st_mode) && (!last || m_followLastLink))
            return follow(fd.get(), step.name, last, info);
        // A link at the end that is not followed is never written: it is judged only as being there.
        Result const judged = S_ISLNK(info.st_mode) ? Result{} : judgeReached(step.name, fd.get(), info);
        if (judged.isSet())
            return judged;
        if (last) {
            ended(step.name, info);
            return judgeReach();
        }
        if (!S_ISDIR(info.st_mode))
            return errnoResult(ENOTDIR);
        m_end.folder = std::move(fd);
        return std::nullopt;
    }

    void ended(std::string const& name, struct stat const& info)
    {
        m_end.name = name;
        m_end.exists = true;
        m_end.entry = info;
    }

    // An entry reached by name is judged in the folder it was found in; the folder a ".." leads to is judged in its
    // own parent, where it stands as an entry.
    Result judgeReached(std::string const& name, int fd, struct stat const& info)
    {
        if (name != "..")
            return judgeSharedFolderEntry(m_end.folder.get(), info);
        CUniqueFd const parent(::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!parent)
            return errnoResult(errno);
        return judgeSharedFolderEntry(parent.get(), info);
    }

    // A link that another user made (not root) binds where the walk ends to that user's own (judgeReachedThroughLink);
    // links of two other users could only lead to what is both of theirs, which nothing is. An owner this process
    // cannot name (ownerOutsideNamespace) may be root outside a sandbox or any other user: such a link is the
    // system's only where no other user could have put it (systemsOwnFolder), and leads nowhere elsewhere.
    Result noteLinkOwner(uid_t owner)
    {
        if (owner == ::geteuid() || owner == 0)
            return {};
        if (ownerOutsideNamespace(owner) && systemsOwnFolder(m_end.folder.get()))
            return {};
        if (m_end.linkOwner && *m_end.linkOwner != owner)
            return codes::OutputThroughOthersEntry;
        m_end.linkOwner = owner;
        return {};
    }

    // Whether a link in the folder reached binds where the walk ends to its owner's own: always, but for a walk that
    // compares (EWalkFor::Comparing), which is bound only by links in a shared folder. A folder that cannot be
    // examined counts as shared.
    bool bindsToItsOwner() const
    {
        if (m_purpose != EWalkFor::Comparing)
            return true;
        struct stat folder
        {
        };
        return ::fstat(m_end.folder.get(), &folder) != 0 || othersMayWrite(folder);
    }

    // Where the walk ended, judged against the links it followed: what stands at the output's name, or the folder
    // that takes a new output (the deepest that exists, where folders are missing).
    Result judgeReach() const
    {
        if (!m_end.linkOwner)
            return {};
        if (m_end.exists)
            return judgeReachedThroughLink(m_end.linkOwner, m_end.entry);
        struct stat folder
        {
        };
        if (::fstat(m_end.folder.get(), &folder) != 0)
            return errnoResult(errno);
        return judgeReachedThroughLink(m_end.linkOwner, folder);
    }

    // The link's text takes its place among the steps left; an absolute one starts again at the root. A link of the
    // kernel's that stands for an open file is opened instead.
    std::optional<Result> follow(int fd, std::string const& name, bool last, struct stat const& info)
    {
        // The kernel's own links are no user's making, whoever it shows as their owner.
        bool const kernels = onProcFs(m_end.folder.get());
        Result judged = judgeSharedFolderEntry(m_end.folder.get(), info);
        if (judged.isOk() && !kernels && bindsToItsOwner())
            judged = noteLinkOwner(info.st_uid);
        if (judged.isSet())
            return judged;
        if (++m_hops > kMaxLinkHops)
            return errnoResult(ELOOP);
        std::string text;
        int const err = readLink(fd, text);
        // A kernel link that stands for a folder deeper than a page has no text to give.
        if (kernels && (err == ENAMETOOLONG || (err == 0 && !namesAPlace(text))))
            return throughKernel(name, last);
        if (err != 0)
            return errnoResult(err);
        std::deque<SStep> const steps = stepsOf(text, EOrigin::Link);
        m_steps.insert(m_steps.begin(), steps.begin(), steps.end());
        // An empty link text is read as a relative one.
        if (!text.empty() && text.front() == '/') {
            m_steps.pop_front();
            Result const root = fromRoot();
            if (root.isSet())
                return root;
        }
        return std::nullopt;
    }

    // What a link of the kernel's stands for: a folder on the way, judged from the root down by its path, or the
    // output at the end, opened for writing here as a shell redirect opens it, without creating or emptying
    // anything.
    std::optional<Result> throughKernel(std::string const& name, bool last)
    {
        CUniqueFd const fd(::openat(m_end.folder.get(), name.c_str(), O_PATH | (last ? 0 : O_DIRECTORY) | O_CLOEXEC));
        if (!fd)
            return errnoResult(errno);
        struct stat info
        {
        };
        if (::fstat(fd.get(), &info) != 0)
            return errnoResult(errno);
        if (!last) {
            // A folder without a path ("/a/b (deleted)" leads nowhere, or elsewhere) cannot be judged.
            std::string path;
            if (!pathThroughParents(fd.get(), path))
                return codes::OutputStartUnknown;
            goThrough(path, SFileId::fromStat(info));
            Result const root = fromRoot();
            return root.isSet() ? std::optional<Result>(root) : std::nullopt;
        }
        ended(name, info);
        if (S_ISREG(info.st_mode))
            return codes::OutputThroughDescriptor;
        // What another user's link led to is judged before it is opened: an open alone is seen by a FIFO's reader,
        // and reaches a device as a write would.
        Result const judged = judgeReach();
        // A folder is refused as any folder at the output is; a walk that only looks opens nothing for writing.
        if (judged.isSet() || S_ISDIR(info.st_mode) || m_purpose != EWalkFor::Writing)
            return judged;
        return openForWriting(name, info);
    }

    Result openForWriting(std::string const& name, struct stat const& found)
    {
        // Without blocking: a pipe that no program reads is refused at once, as a FIFO is. A terminal does not become
        // the process's controlling one.
        m_end.opened.reset(::openat(m_end.folder.get(), name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!m_end.opened)
            return errno == ENXIO && S_ISFIFO(found.st_mode) ? codes::OutputNotRead : errnoResult(errno);
        struct stat info
        {
        };
        if (::fstat(m_end.opened.get(), &info) != 0)
            return errnoResult(errno);
        if (SFileId::fromStat(info) != SFileId::fromStat(found))
            return codes::OutputChanged;
        return S_ISFIFO(info.st_mode) && !hasReader(m_end.opened.get()) ? codes::OutputNotRead : Result{};
    }

    // Nothing at step: a new output, or folders to make on the way to it. Only plain names of the path given are
    // made: the system itself walks no "." or ".." below a folder that does not exist, and a folder named by a link
    // that leads nowhere is not made through it, however deep it lies. A folder path that no longer leads to its
    // folder names none to make.
    Result missingFrom(SStep const& step, bool last)
    {
        if (step.origin == EOrigin::FolderPath)
            return codes::OutputStartUnknown;
        if (last) {
            m_end.name = step.name;
            return {};
        }
        if (step.origin == EOrigin::Link)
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
    EWalkFor const m_purpose;
    SOutputEnd& m_end;
    std::deque<SStep> m_steps;
    int m_hops = 0;
};

} // namespace

Result walkOutputPath(std::string const& path, bool followLastLink, SOutputEnd& end, EWalkFor purpose)
{
    end = SOutputEnd();
    return CWalk(followLastLink, purpose, end).run(path);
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
    // An owner this process cannot name stands for every user outside its namespace alike: the folder's owner among
    // them cannot be told from the others.
    if (!othersMayWrite(info) || (entry.st_uid == info.st_uid && !ownerOutsideNamespace(info.st_uid)))
        return {};
    return codes::OutputThroughOthersEntry;
}

Result judgeReachedThroughLink(std::optional<uid_t> const& linkOwner, struct stat const& reached)
{
    if (!linkOwner)
        return {};
    // Nothing can be shown to be the own of an owner this process cannot name: every user outside its namespace
    // shows so.
    bool const theirs = reached.st_uid == *linkOwner && !ownerOutsideNamespace(*linkOwner);
    return theirs ? Result{} : codes::OutputThroughOthersEntry;
}

int tryMakeFile(int folder, std::string const& name)
{
    CUniqueFd fd;
    std::string partialName;
    int const err = openSideFile(folder, name, false, fd, partialName);
    if (err == 0 && !partialName.empty())
        ::unlinkat(folder, partialName.c_str(), 0);
    return err;
}

CMadeFolders::~CMadeFolders()
{
    // A made folder is removed only while the entry at its name is still that folder: another user may have put one
    // of theirs there since (where the folder above lets them), and that one is never this process's to remove. Between
    // the look and the removal by name a swap can still slip in; the system has no removal of a folder by
    // descriptor. What would be removed then can only be an empty folder, as the removal refuses any other.
    for (auto made = m_made.rbegin(); made != m_made.rend(); ++made) {
        if (stillAtItsName(made->parent.get(), made->name, made->id).isSet()
            || ::unlinkat(made->parent.get(), made->name.c_str(), AT_REMOVEDIR) != 0)
            break;
    }
}

Result CMadeFolders::makeFor(SOutputEnd& end)
{
    while (!end.missing.empty()) {
        std::string const name = end.missing.front();
        end.missing.erase(end.missing.begin());
        int const folder = end.folder.get();
        // Held before the folder is made, so that a folder made here can always be removed again.
        CUniqueFd parent(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
        if (!parent)
            return errnoResult(errno);
        bool const made = ::mkdirat(folder, name.c_str(), 0777) == 0;
        // Another process may have made it meanwhile; whatever else stands there is refused by the open below.
        if (!made && errno != EEXIST)
            return errnoResult(errno);
        // Opened at once, and used from here on by this descriptor alone: the making goes on in what it held.
        CUniqueFd next(::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened
        {
        };
        int const failed = next && ::fstat(next.get(), &opened) == 0 ? 0 : errno;
        // A new folder that cannot be opened (no descriptor left, an error of the file system) is looked at by its
        // name: where it is this user's, it goes again with the others unless they are kept.
        if (failed != 0 && (!made || ::fstatat(folder, name.c_str(), &opened, AT_SYMLINK_NOFOLLOW) != 0))
            opened = {};
        // In a folder that others may write without the sticky bit, another user may remove the new, empty folder and
        // put one of theirs in its place before it is opened. So what was opened is this process's own only where it
        // belongs to this user; anything else is judged as a folder that another process made meanwhile: in a shared
        // folder, one that another user made would take the output into their hands (their folder, their group,
        // their default access list), as a planted link would.
        bool const ours = made && S_ISDIR(opened.st_mode) && opened.st_uid == ::geteuid();
        if (ours)
            m_made.push_back({std::move(parent), name, SFileId::fromStat(opened)});
        if (failed != 0)
            return errnoResult(failed);
        if (!ours) {
            Result const judged = judgeSharedFolderEntry(folder, opened);
            if (judged.isSet())
                return judged;
        } else {
            int const err = syncFolder(folder);
            if (err != 0)
                return errnoResult(err);
        }
        end.folder = std::move(next);
    }
    return {};
}

void CMadeFolders::keep()
{
    m_made.clear();
}

} // namespace thisapp::internal
