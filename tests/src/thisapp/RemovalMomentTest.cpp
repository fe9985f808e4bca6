// forceRemoveFile while someone who may replace entries in the file's folder (its owner, a member of a team folder
// without the sticky bit) puts a symbolic link in the file's place just before its mode is changed.
#include "thisapp/FileHelpers.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ForkedChild.h"
#include "ModeChangeMoment.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string octal(mode_t mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "%o", unsigned(mode & 07777));
    return text;
}

// What a removal of in.txt (of mode inputMode) in folder did, where every mode change is preceded by the swap: the
// file moves to in.moved and a link to victim takes its name. Told in words, or why it could not be set up.
std::string removeWhileSwapped(std::string const& folder, mode_t inputMode, bool victimIsFolder)
{
    std::string const input = folder + "/in.txt";
    std::string const moved = folder + "/in.moved";
    std::string const victim = folder + (victimIsFolder ? "/victim" : "/victim.txt");
    int const made = ::open(input.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0 || ::write(made, "plain", 5) != 5 || ::close(made) != 0 || ::chmod(input.c_str(), inputMode) != 0)
        return "no input";
    int const victimMade = victimIsFolder ? ::mkdir(victim.c_str(), 0700)
                                          : ::close(::open(victim.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
    if (victimMade != 0 || ::chmod(victim.c_str(), victimIsFolder ? 01700 : 0400) != 0)
        return "no victim";

    int swaps = 0;
    qvtest::actBeforeModeChange([&] {
        if (swaps++ == 0
            && (::rename(input.c_str(), moved.c_str()) != 0 || ::symlink(victim.c_str(), input.c_str()) != 0))
            swaps = -100;
    });
    bool const removed = thisapp::forceRemoveFile(QFile::decodeName(QByteArray::fromStdString(input)));
    qvtest::actBeforeModeChange({});

    struct stat victimInfo = {};
    struct stat movedInfo = {};
    struct stat nameInfo = {};
    if (::lstat(victim.c_str(), &victimInfo) != 0 || ::lstat(moved.c_str(), &movedInfo) != 0)
        return "swaps " + std::to_string(swaps) + ", no victim or no moved file";
    return "swaps " + std::to_string(swaps) + (removed ? ", removed" : ", refused") + ", victim "
        + octal(victimInfo.st_mode) + ", moved file " + octal(movedInfo.st_mode) + ", name "
        + (::lstat(input.c_str(), &nameInfo) == 0 ? "still there" : "gone");
}

// The file the link names keeps its mode, a read-only file as a folder with the sticky bit, and the change goes to the
// file that was at the name when it was opened: also to one its owner may not read, which only an ordinary user
// cannot (the superuser reads any file), so every case runs as both where the superuser runs it.
TEST(ForceRemoveFile, ALinkPutInTheNamesPlaceBeforeTheModeChangeKeepsWhatItNamesAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string const root = QFile::encodeName(dir.path()).toStdString();
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    struct SCase
    {
        char const* name;
        mode_t inputMode;
        bool victimIsFolder;
        char const* victimMode;
    };
    SCase const cases[] = {
        {"read-only input, linked file", 0400, false, "400"},
        {"read-only input, linked folder with the sticky bit", 0400, true, "1700"},
        {"unreadable input, linked file", 0000, false, "400"},
        {"write-only input, linked folder with the sticky bit", 0200, true, "1700"},
    };
    // The superuser plays an ordinary user too; anyone else is one.
    std::vector<bool> const superuser
        = qvtest::canSwitchUser() ? std::vector<bool>{true, false} : std::vector<bool>{false};
    int folders = 0;
    for (SCase const& c : cases) {
        for (bool const asSuperuser : superuser) {
            SCOPED_TRACE(std::string(c.name) + (asSuperuser ? ", the superuser" : ", an ordinary user"));
            std::string const folder = root + "/case" + std::to_string(folders++);
            ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
            auto const run = [&] { return removeWhileSwapped(folder, c.inputMode, c.victimIsFolder); };
            std::string answer;
            if (!asSuperuser && qvtest::canSwitchUser()) {
                ASSERT_EQ(::chown(folder.c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid), 0);
                answer = qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, run).text;
            } else {
                answer = run();
            }
            EXPECT_EQ(answer,
                std::string("swaps 1, removed, victim ") + c.victimMode + ", moved file " + octal(c.inputMode | 0600)
                    + ", name gone");
        }
    }
}

} // namespace
