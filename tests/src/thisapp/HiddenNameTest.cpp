// The job's own close of its output on a file system that keeps the output's temporary name, hidden, a while after
// that close (libfuse keeps an unlinked name until the file's last close; here another descriptor of the file is held
// a little longer, as a file system that takes the name away only later would): the job waits for that name to go
// before it takes its record of the output again, and takes it only where nothing but that name went.
#include "thisapp/FileHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BindfsMount.h"
#include "HiddenNameWhile.h"
#include "RemovalTestFiles.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using removaltest::contentsOf;
using removaltest::encryptInto;
using removaltest::SJobFiles;
using thisapp::ERemoval;

// On bindfs, with the hidden name kept until the job has waited three times: a plain input is deleted once that name
// is gone; another program that changes the output in that while keeps it, whether no watch hears the change (the
// output's mode changed in the folder below the mount) or the output's name does (a write through the mount).
TEST(HiddenName, TheJobWaitsForItToGoAndExcusesNothingElse)
{
    const struct
    {
        char const* name;
        // What another program does to the output while the hidden name stays: "mode", "written" or "" (nothing).
        char const* act;
        ERemoval outcome;
        // What is at the input's name afterwards.
        char const* input;
    } cases[] = {
        {"nothing done", "", ERemoval::RemovedFile, "gone"},
        {"the output's mode changed below the mount", "mode", ERemoval::KeptOutputChanged, "plain text"},
        {"the output written through the mount", "written", ERemoval::KeptOutputChanged, "plain text"},
    };
    QTemporaryDir const dir;
    ASSERT_TRUE(dir.isValid());
    qvtest::SBindfsFolders const folders = qvtest::makeBindfsFolders(QFile::encodeName(dir.path()).toStdString());
    ASSERT_FALSE(folders.source.empty());
    std::string const& source = folders.source;
    std::string const& mounted = folders.mountPoint;
    std::string expected;
    for (auto const& c : cases)
        expected += std::string(c.name) + ": waited " + std::to_string(int(c.outcome)) + " input " + c.input + "\n";

    std::string refused;
    std::string const answer = qvtest::inBindfsMount(
        source, mounted,
        [&] {
            std::string text;
            for (auto const& c : cases) {
                std::string const folder = "/" + std::to_string(&c - cases);
                if (::mkdir((source + folder).c_str(), 0755) != 0)
                    return text + c.name + ": no folder\n";
                std::string const act = c.act;
                qvtest::keepHiddenName(".quorvane-partial-", 3, [&] {
                    if (act == "mode")
                        (void)::chmod((source + folder + "/out.enc").c_str(), 0600);
                    if (act == "written") {
                        int const fd = ::open((mounted + folder + "/out.enc").c_str(), O_WRONLY | O_CLOEXEC);
                        if (fd >= 0 && ::pwrite(fd, "another program.", 16, 0) == 16)
                            ::close(fd);
                    }
                });
                SJobFiles files;
                std::string const made = encryptInto(mounted + folder, files);
                // The job paused while the name stayed, and the name went before the job ended.
                bool const waited = qvtest::pausesWhileHidden() >= 3;
                qvtest::keepHiddenName({}, 0, {});
                if (!made.empty())
                    return text + c.name + ": " + made + "\n";
                ERemoval const removed = files.remove();
                text += std::string(c.name) + (waited ? ": waited " : ": did not wait ") + std::to_string(int(removed))
                    + " input " + contentsOf(files.input) + "\n";
            }
            return text;
        },
        refused);
    if (!refused.empty())
        GTEST_SKIP() << "no bindfs mount here: " << refused;

    EXPECT_EQ(answer, expected);
}

} // namespace
