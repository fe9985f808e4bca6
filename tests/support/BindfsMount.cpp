#include "BindfsMount.h"

#include "ForkedChild.h"
#include "OwnNamespaces.h"

#include "io/UniqueFd.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qvtest {

namespace {

// What statfs names a FUSE file system by.
constexpr long kFuseMagic = 0x65735546;

bool isFuseMount(std::string const& path)
{
    struct statfs info = {};
    return ::statfs(path.c_str(), &info) == 0 && info.f_type == kFuseMagic;
}

// Starts bindfs in the foreground, its error output to errors; it is killed when the thread that started it ends.
// Its id, or -1.
pid_t startBindfs(std::string const& source, std::string const& mountPoint, int errors)
{
    pid_t const parent = ::getpid();
    pid_t const child = ::fork();
    if (child != 0)
        return child;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(126);
    // Nothing of the test's own (its output pipe above all) is held by bindfs.
    int const nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0 || ::dup2(nothing, 0) < 0 || ::dup2(nothing, 1) < 0 || ::dup2(errors, 2) < 0)
        ::_exit(126);
    ::close_range(3, ~0U, 0);
    ::execlp("bindfs", "bindfs", "-f", source.c_str(), mountPoint.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

// What bindfs wrote to its error output, read without waiting.
std::string errorsSaid(int errors)
{
    char buffer[512];
    ssize_t const got = ::read(errors, buffer, sizeof buffer);
    std::string said = got > 0 ? std::string(buffer, std::size_t(got)) : std::string();
    while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
        said.pop_back();
    return said;
}

// Waits until bindfs has mounted (empty) or has ended without it (why). A mount that does not come within its
// deadline ends bindfs.
std::string awaitMount(pid_t bindfs, std::string const& mountPoint, int errors)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!isFuseMount(mountPoint)) {
        int status = 0;
        if (::waitpid(bindfs, &status, WNOHANG) == bindfs) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                return "bindfs is not installed";
            return "bindfs ended without mounting (status " + std::to_string(status) + "): " + errorsSaid(errors);
        }
        if (std::chrono::steady_clock::now() >= end) {
            killChild(bindfs);
            return "bindfs did not mount within 20 s: " + errorsSaid(errors);
        }
        ::usleep(2000);
    }
    return {};
}

// Runs a program of the system with its output to nothing: empty, or why it did not succeed (its error output's
// start).
std::string ranQuietly(std::vector<char const*> arguments)
{
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC) != 0)
        return std::string("pipe: ") + std::strerror(errno);
    arguments.push_back(nullptr);
    pid_t const parent = ::getpid();
    pid_t const child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        int const nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (::getppid() != parent || nothing < 0 || ::dup2(nothing, 0) < 0 || ::dup2(nothing, 1) < 0
            || ::dup2(errors[1], 2) < 0)
            ::_exit(126);
        ::execvp(arguments[0], const_cast<char* const*>(arguments.data()));
        ::_exit(127);
    }
    ::close(errors[1]);
    int status = 0;
    bool const ended = child > 0 && awaitChild(child, std::chrono::seconds(30), status);
    std::string const said = errorsSaid(errors[0]);
    ::close(errors[0]);
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return std::string(arguments[0]) + " is not installed";
    return std::string(arguments[0]) + " failed (status " + std::to_string(status) + "): " + said;
}

// Covers folder with a new ext4 file system in the file image whose times count whole seconds: empty, or why not.
std::string mountWholeSecondExt4(std::string const& image, std::string const& folder)
{
    nimbral::io::CUniqueFd const file(::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file || ::ftruncate(file.get(), off_t(16) << 20) != 0)
        return std::string("no image file: ") + std::strerror(errno);
    std::string const made = ranQuietly({"mkfs.ext4", "-q", "-F", "-I", "128", image.c_str()});
    if (!made.empty())
        return made;
    return ranQuietly({"mount", "-o", "loop", image.c_str(), folder.c_str()});
}

// Unmounts and waits for bindfs to end, as it does once its file system is gone; killed where it does not.
void unmount(pid_t bindfs, std::string const& mountPoint)
{
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    int status = 0;
    (void)awaitChild(bindfs, std::chrono::seconds(10), status);
}

// Runs in the child with mounts of its own: '=' and fn's text, or '!' and why there is no mount.
std::string mountedAndRun(std::string const& source, std::string const& mountPoint,
    std::function<std::string()> const& fn, pid_t testProcess, std::string const& wholeSecondImage)
{
    // Ends with the test, and bindfs with it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != testProcess)
        return "!the test ended";
    std::string const refusal = enterOwnMounts();
    if (!refusal.empty())
        return "!" + refusal;
    if (::access("/dev/fuse", F_OK) != 0)
        return "!no /dev/fuse";
    if (!wholeSecondImage.empty()) {
        std::string const below = mountWholeSecondExt4(wholeSecondImage, source);
        if (!below.empty())
            return "!no file system with whole-second times: " + below;
    }
    int errors[2];
    if (::pipe2(errors, O_CLOEXEC | O_NONBLOCK) != 0)
        return std::string("!pipe: ") + std::strerror(errno);
    pid_t const bindfs = startBindfs(source, mountPoint, errors[1]);
    ::close(errors[1]);
    if (bindfs < 0) {
        ::close(errors[0]);
        return std::string("!fork: ") + std::strerror(errno);
    }
    std::string const notMounted = awaitMount(bindfs, mountPoint, errors[0]);
    ::close(errors[0]);
    if (!notMounted.empty())
        return "!" + notMounted;
    std::string const text = fn();
    unmount(bindfs, mountPoint);
    return "=" + text;
}

} // namespace

SBindfsFolders makeBindfsFolders(std::string const& top)
{
    SBindfsFolders folders{top + "/fuse-source", top + "/fuse-mount"};
    if (::mkdir(folders.source.c_str(), 0755) != 0 || ::mkdir(folders.mountPoint.c_str(), 0755) != 0)
        return {};
    return folders;
}

std::string inBindfsMount(std::string const& source, std::string const& mountPoint,
    std::function<std::string()> const& fn, std::string& refused, std::string const& wholeSecondImage)
{
    pid_t const testProcess = ::getpid();
    SChildAnswer const answer
        = runInChild([&] { return mountedAndRun(source, mountPoint, fn, testProcess, wholeSecondImage); });
    if (!answer.finished) {
        refused.clear();
        return "the child with the bindfs mount did not end within its deadline";
    }
    if (answer.text.empty() || answer.text[0] != '=') {
        refused = answer.text.empty() ? "the child with the bindfs mount said nothing" : answer.text.substr(1);
        return {};
    }
    return answer.text.substr(1);
}

} // namespace qvtest
