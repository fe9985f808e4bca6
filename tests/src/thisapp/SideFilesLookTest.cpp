// The window's look at what earlier jobs left beside an output (sideFilesOfOutput): it finds what the job would find,
// and changes nothing that a tool watching the folder could see.

#include "JobDriverFixture.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace jobtest;

class SideFilesLook : public JobDriver
{
protected:
    // What the look named: "old:" or "kept:" as the output stood there or not, then the backups' names.
    static std::string namesOf(thisapp::SSideFiles const& found)
    {
        std::string text = found.outputExisted ? "old:" : "kept:";
        for (thisapp::SSideFile const& backup : found.backups)
            text += " " + fs::path(backup.path).filename().string();
        return text;
    }

    // Watches a folder and the files in it for anything that writes: a file closed after writing, an entry made,
    // removed, moved or changed.
    class CWriteWatch
    {
    public:
        explicit CWriteWatch(std::vector<std::string> const& paths)
            : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        {
            EXPECT_GE(m_fd, 0) << std::strerror(errno);
            for (std::string const& path : paths) {
                int const wd = ::inotify_add_watch(m_fd, path.c_str(),
                    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB);
                EXPECT_GE(wd, 0) << path << ": " << std::strerror(errno);
            }
        }
        ~CWriteWatch() { ::close(m_fd); }
        CWriteWatch(CWriteWatch const&) = delete;
        CWriteWatch& operator=(CWriteWatch const&) = delete;

        // The kinds of event seen since the watch began (or since the last call).
        std::set<std::string> seen()
        {
            std::set<std::string> kinds;
            alignas(inotify_event) char buffer[4096];
            for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
                for (char* at = buffer; at < buffer + got;) {
                    auto const* event = reinterpret_cast<inotify_event const*>(at);
                    if ((event->mask & IN_CLOSE_WRITE) != 0)
                        kinds.insert("closed after writing");
                    if ((event->mask & IN_CREATE) != 0)
                        kinds.insert("made");
                    if ((event->mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0)
                        kinds.insert("removed or moved");
                    if ((event->mask & (IN_MODIFY | IN_ATTRIB)) != 0)
                        kinds.insert("changed");
                    at += sizeof(inotify_event) + event->len;
                }
            }
            return kinds;
        }

    private:
        int m_fd;
    };
};

// An output with a second hard link is written in place, so the check before the password opens it for reading and
// writing, and tries its folder with a file made and dropped: the watch sees those. The look names the same backup
// copy, and the watch sees nothing at all; it needs no input to do so.
TEST_F(SideFilesLook, AHardLinkedOutputIsLookedAtWithoutAWrite)
{
    fs::create_directory(path("look"));
    std::string const in = write("plain", randomBytes(1000));
    std::string const out = write("look/out", {1, 2, 3});
    fs::create_hard_link(out, path("other-link"));
    write("look/out.quorvane-backup-Genuine1", {4});

    {
        CWriteWatch watch({path("look"), out});
        thisapp::SSideFiles checked;
        ASSERT_EQ(thisapp::checkJobFiles(job(in, out), &checked), Result2{});
        EXPECT_EQ(namesOf(checked), "old: out.quorvane-backup-Genuine1");
        // The watch sees what writes: the check's try.
        EXPECT_EQ(watch.seen().count("closed after writing"), 1u);
    }

    CWriteWatch watch({path("look"), out});
    EXPECT_EQ(namesOf(thisapp::sideFilesOfOutput(out)), "old: out.quorvane-backup-Genuine1");
    EXPECT_EQ(watch.seen(), std::set<std::string>{});
}

// The look finds what the job would find, wherever the output stands, and writes nothing in any case: a new output
// (only the copy kept beside its name), an output reached through a link (the copy beside the file it leads to), an
// output in a folder still to be made (nothing yet), and an open FIFO reached through the kernel's link to it, which
// the job would open for writing and the look leaves closed.
TEST_F(SideFilesLook, FindsWhatTheJobWouldFindAndWritesNothing)
{
    fs::create_directory(path("look"));
    write("look/new.quorvane-backup-KeptName", {4});
    write("look/target", {1, 2});
    write("look/target.quorvane-backup-Target01", {5});
    fs::create_symlink("target", path("look/link"));
    ASSERT_EQ(::mkfifo(path("look/fifo").c_str(), 0600), 0);
    int const fifo = ::open(path("look/fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);

    struct SCase
    {
        std::string output;
        std::string named;
    };
    SCase const cases[] = {
        {path("look/new"), "kept: new.quorvane-backup-KeptName"},
        {path("look/link"), "old: target.quorvane-backup-Target01"},
        {path("look/missing/out"), "kept:"},
        {"/proc/self/fd/" + std::to_string(fifo), "kept:"},
    };
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.output);
        CWriteWatch watch({path("look"), path("look/target"), path("look/fifo")});
        EXPECT_EQ(namesOf(thisapp::sideFilesOfOutput(c.output)), c.named);
        EXPECT_EQ(watch.seen(), std::set<std::string>{});
    }
    ::close(fifo);
}

} // namespace
