#include "settings/AppSettings.h"

#include "CapturedLog.h"
#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using nimbral::AppSettings;

// A size no allocator can serve: the C library's malloc answers with a null pointer, which Qt turns into
// std::bad_alloc, while AddressSanitizer and ThreadSanitizer would end the program at once. The store is tested
// against what the program meets, so this program's allocator answers as the C library's does.
extern "C" __attribute__((visibility("default"), used)) char const* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
extern "C" __attribute__((visibility("default"), used)) char const* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace {

constexpr unsigned long kThisProduct = 10;

// Points HOME at a folder of the test's choosing and puts the old value back afterwards.
class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("HOME"))
            m_oldHome = old;
        ASSERT_TRUE(m_home.isValid());
        setHome(homePath());
    }
    void TearDown() override
    {
        if (m_oldHome)
            ::setenv("HOME", m_oldHome->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

    static void setHome(std::string const& value) { ::setenv("HOME", value.c_str(), 1); }
    std::string homePath() const { return m_home.path().toStdString(); }

    static bool isDirectory(std::string const& path)
    {
        struct stat info
        {
        };
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    static int permissionBits(std::string const& path)
    {
        struct stat info
        {
        };
        return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    }

private:
    QTemporaryDir m_home;
    std::optional<std::string> m_oldHome;
};

} // namespace

TEST_F(SettingsStore, FilePathFollowsTheHomeFolder)
{
    struct Case
    {
        const char* home;
        unsigned long productId;
        const char* expected;
    };
    const Case cases[] = {
        {"/Users/x", kThisProduct, "/Users/x/.config/quorvane.example/Quorvane/Quorvane.conf"},
        {"/Users/x/", kThisProduct, "/Users/x/.config/quorvane.example/Quorvane/Quorvane.conf"},
        {"/Users/x//", kThisProduct, "/Users/x/.config/quorvane.example/Quorvane/Quorvane.conf"},
        {"/Users/x", 12345, "/Users/x/Unknown.conf"},
        {"/Users/x", 0, "/Users/x/Unknown.conf"},
        {"", kThisProduct, ""},
    };
    for (Case const& c : cases) {
        setHome(c.home);
        EXPECT_EQ(AppSettings::settingsFilePath(c.productId).toStdString(), c.expected)
            << "HOME=" << c.home << " product " << c.productId;
    }
}

TEST_F(SettingsStore, UnsetHomeFallsBackToThePasswordEntry)
{
    struct passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] == '\0')
        GTEST_SKIP() << "this user has no password entry with a home folder";
    std::string expected = entry->pw_dir;
    if (expected.back() != '/')
        expected += '/';
    expected += ".config/quorvane.example/Quorvane/Quorvane.conf";

    ::unsetenv("HOME");
    EXPECT_EQ(AppSettings::settingsFilePath(kThisProduct).toStdString(), expected);
}

TEST_F(SettingsStore, DirectoryLevels)
{
    const std::string home = homePath();
    EXPECT_EQ(AppSettings::settingsDir(0, kThisProduct, false), home + "/.config/quorvane.example/Quorvane");
    // A parent with a name adds its level; one without a name adds none.
    EXPECT_EQ(AppSettings::settingsDir(kThisProduct, kThisProduct, false),
        home + "/.config/quorvane.example/Quorvane/Quorvane");
    EXPECT_EQ(AppSettings::settingsDir(999, kThisProduct, false), home + "/.config/quorvane.example/Quorvane");
    // A product without a name gets the bare home folder.
    EXPECT_EQ(AppSettings::settingsDir(0, 999, false), home);
    // Nothing was created on the way.
    EXPECT_FALSE(isDirectory(home + "/.config"));
}

TEST_F(SettingsStore, CreateDirsMakesTheWholeChain)
{
    const std::string dir = AppSettings::settingsDir(0, kThisProduct, true);
    EXPECT_EQ(dir, homePath() + "/.config/quorvane.example/Quorvane");
    EXPECT_TRUE(isDirectory(dir));
    // Asking again for an existing folder is harmless.
    EXPECT_EQ(AppSettings::settingsDir(0, kThisProduct, true), dir);
}

TEST_F(SettingsStore, ConstructorCreatesNothing)
{
    {
        AppSettings settings(kThisProduct);
        EXPECT_EQ(settings.productId(), kThisProduct);
        EXPECT_EQ(settings.fileName(), AppSettings::settingsFilePath(kThisProduct));
    }
    EXPECT_FALSE(isDirectory(homePath() + "/.config"));
}

TEST_F(SettingsStore, ValuesSurviveAReopen)
{
    {
        AppSettings settings(kThisProduct);
        settings.setValue("LocaleId", 1049);
        settings.setValue("EncFileNameExt", "enc");
    }
    const QString file = AppSettings::settingsFilePath(kThisProduct);
    EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    AppSettings settings(kThisProduct);
    EXPECT_EQ(settings.status(), QSettings::NoError);
    EXPECT_EQ(settings.value("LocaleId", 1033).toUInt(), 1049u);
    EXPECT_EQ(settings.value("EncFileNameExt").toString(), "enc");
    EXPECT_EQ(settings.value("Missing", "default").toString(), "default");
}

TEST_F(SettingsStore, AFailedWriteShowsInTheStatus)
{
    // A plain file where the ".config" folder should be: the store cannot be written.
    {
        std::ofstream blocker(homePath() + "/.config");
        blocker << "not a folder";
    }
    AppSettings settings(kThisProduct);
    settings.setValue("LocaleId", 1049);
    settings.sync();
    EXPECT_EQ(settings.status(), QSettings::AccessError);
}

// The file holds the enciphered proxy password: no other user may read it, whatever the umask.
TEST_F(SettingsStore, FileIsOwnerOnlyWhenCreatedAndTightenedWhenWritten)
{
    const std::string file = AppSettings::settingsFilePath(kThisProduct).toStdString();
    const mode_t oldMask = ::umask(022);
    {
        AppSettings settings(kThisProduct);
        settings.setValue("LocaleId", 1049);
    }
    EXPECT_EQ(permissionBits(file), 0600);

    // A file left readable by others (an older version, a copy) is tightened by the next write, and a removal
    // is a write as well.
    for (const bool removal : {false, true}) {
        SCOPED_TRACE(removal ? "remove" : "setValue");
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        AppSettings settings(kThisProduct);
        if (removal)
            settings.remove("LocaleId");
        else
            settings.setValue("UseSalt", true);
        settings.sync();
        EXPECT_EQ(permissionBits(file), 0600);
        EXPECT_EQ(settings.status(), QSettings::NoError);
    }
    ::umask(oldMask);
}

namespace {

// Far more than a store that waits on nothing needs; a store still busy after it is waiting on the pipe.
constexpr auto kBound = std::chrono::seconds(20);

// The names in a folder, "." and ".." left out.
std::vector<std::string> namesIn(std::string const& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Waits for work, at most kBound; past it, opens the pipe at path at both ends again and again, which lets a store
// that waits in open() or read() on it go on, until work has ended. False when the work had to be let go so.
bool endsWithoutHelp(std::future<void>& work, std::string const& path)
{
    if (work.wait_for(kBound) == std::future_status::ready)
        return true;
    while (work.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        int const fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    return false;
}

int makeSocket(std::string const& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 ? fd : -1;
}

} // namespace

// Anything but a regular file at the settings path is left alone: the store answers with its defaults at once, a
// change is neither written there nor anywhere beside it, what is there stays as it was, and a warning says why.
TEST_F(SettingsStore, AnythingButARegularFileAtThePathIsLeftAlone)
{
    std::string const folder = AppSettings::settingsDir(0, kThisProduct, true);
    std::string const file = AppSettings::settingsFilePath(kThisProduct).toStdString();
    std::string const pipe = homePath() + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case
    {
        char const* name;
        std::function<bool()> make;
    } const cases[] = {
        {"a pipe", [&] { return ::mkfifo(file.c_str(), 0600) == 0; }},
        {"a link to a pipe", [&] { return ::symlink(pipe.c_str(), file.c_str()) == 0; }},
        {"a socket", [&] { return makeSocket(file) >= 0; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(file.c_str());
        ASSERT_TRUE(c.make());
        struct stat before
        {
        };
        ASSERT_EQ(::lstat(file.c_str(), &before), 0);

        qvtest::CapturedLog log(nimbral::logger::Warning);
        int localeId = 0;
        std::future<void> work = std::async(std::launch::async, [&] {
            AppSettings settings(kThisProduct);
            localeId = settings.value("LocaleId", 1033).toInt();
            settings.setValue("LocaleId", 1049);
            settings.remove("UseSalt");
        });
        EXPECT_TRUE(endsWithoutHelp(work, file)) << "the store waited on what is at its path";

        EXPECT_EQ(localeId, 1033);
        struct stat after
        {
        };
        ASSERT_EQ(::lstat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Quorvane.conf"});
        EXPECT_EQ(log.lines(),
            std::vector<std::string>{"3 settings: The settings file '" + file
                + "' is not a regular file: it is left alone and the defaults are used."});
    }
}

// A settings file kept elsewhere and linked into place (as dotfile managers do) is the store: its values are read
// through the link, a change lands in it, and the link stays a link.
TEST_F(SettingsStore, ALinkToARegularFileIsReadAndWrittenThrough)
{
    std::string const target = homePath() + "/dotfiles/Quorvane.conf";
    ASSERT_EQ(::mkdir((homePath() + "/dotfiles").c_str(), 0700), 0);
    std::ofstream(target) << "[General]\nLocaleId=1049\n";
    AppSettings::settingsDir(0, kThisProduct, true);
    std::string const file = AppSettings::settingsFilePath(kThisProduct).toStdString();
    ASSERT_EQ(::symlink(target.c_str(), file.c_str()), 0);
    {
        AppSettings settings(kThisProduct);
        EXPECT_EQ(settings.value("LocaleId", 1033).toInt(), 1049);
        settings.setValue("EncFileNameExt", "enc");
        settings.sync();
        EXPECT_EQ(settings.status(), QSettings::NoError);
    }
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    QSettings const kept(QString::fromStdString(target), QSettings::IniFormat);
    EXPECT_EQ(kept.value("LocaleId").toInt(), 1049);
    EXPECT_EQ(kept.value("EncFileNameExt").toString(), "enc");
}

namespace {

// What is at path, looked at without following a link: "none", "file", "folder", "link", "pipe", "socket" or
// "other", with the inode, so that a thing left as it was can be told from one put in its place.
std::string thingAt(std::string const& path)
{
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) != 0)
        return "none";
    std::string kind = "other";
    if (S_ISREG(info.st_mode))
        kind = "file";
    else if (S_ISDIR(info.st_mode))
        kind = "folder";
    else if (S_ISLNK(info.st_mode))
        kind = "link";
    else if (S_ISFIFO(info.st_mode))
        kind = "pipe";
    else if (S_ISSOCK(info.st_mode))
        kind = "socket";
    return kind + " " + std::to_string(info.st_ino);
}

std::string textOf(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string joined(std::vector<std::string> const& lines)
{
    std::string text;
    for (std::string const& line : lines)
        text += line + "\n";
    return text;
}

// Runs fn in a forked child bounded by kBound, as this user or, asUser, as qvtest::kUnprivilegedUid; the child's text,
// or why there is none: it was killed at the bound, or it ended without answering (a crash, or an exception that
// would end the program, which ends the child as well instead of running on into the test framework).
std::string inChild(bool asUser, std::function<std::string()> const& fn)
{
    auto const bound = std::chrono::duration_cast<std::chrono::milliseconds>(kBound);
    auto const ended = [&fn]() noexcept { return fn(); };
    qvtest::SChildAnswer const answer = asUser
        ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, ended, bound)
        : qvtest::runInChild(ended, bound);
    if (!answer.finished)
        return "still running at the bound: " + answer.text;
    if (!WIFEXITED(answer.status) || WEXITSTATUS(answer.status) != 0)
        return "ended without an answer (status " + std::to_string(answer.status) + "): " + answer.text;
    return answer.text;
}

// Who the rows run as: this user, and an ordinary one as well where this one may switch (CI runs as root; a store of
// an ordinary user cannot step over a folder's permissions, nor clear another's lock).
std::vector<bool> runAsUsers()
{
    return qvtest::canSwitchUser() ? std::vector<bool>{false, true} : std::vector<bool>{false};
}

// A home for one row, which the row's user owns.
std::string rowHome(QTemporaryDir const& base, std::string const& name, bool asUser)
{
    std::string const home = base.path().toStdString() + "/" + name;
    if (::mkdir(home.c_str(), 0700) != 0)
        return {};
    if (asUser && ::chown(home.c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid) != 0)
        return {};
    return home;
}

std::string settingsFileIn(std::string const& home)
{
    return home + "/.config/quorvane.example/Quorvane/Quorvane.conf";
}

} // namespace

// QSettings takes a lock file beside the settings file for every write, and QLockFile waits for ever on anything but a
// regular file there. Such a thing leaves the store alone, as one at the settings path does: the stored values are not
// read, a change is not written, what is at the lock path stays as it was, and a warning says why. Nothing or a lock
// left by a process that has ended still lets the store read and write.
TEST_F(SettingsStore, AnythingButARegularFileAtTheLockPathLeavesTheStoreAlone)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_EQ(::chmod(base.path().toUtf8().constData(), 0755), 0);
    // A lock of a process that no longer runs: its number is beyond any the system gives.
    std::string const staleLock = "99999999\nQuorvane\n\n";
    struct Case
    {
        char const* name;
        bool leftAlone;
        // Makes the thing at the lock path, in the row's home.
        std::function<bool(std::string const& lock, std::string const& home)> make;
    } const cases[] = {
        {"nothing", false, [](std::string const&, std::string const&) { return true; }},
        {"a lock left by an ended process", false,
            [&](std::string const& lock, std::string const&) {
                std::ofstream(lock) << staleLock;
                return thingAt(lock).rfind("file", 0) == 0;
            }},
        {"a folder", true,
            [](std::string const& lock, std::string const&) { return ::mkdir(lock.c_str(), 0700) == 0; }},
        {"a dangling link", true,
            [](std::string const& lock, std::string const& home) {
                return ::symlink((home + "/nothing").c_str(), lock.c_str()) == 0;
            }},
        {"a pipe", true, [](std::string const& lock, std::string const&) { return ::mkfifo(lock.c_str(), 0600) == 0; }},
        {"a link to a pipe", true,
            [](std::string const& lock, std::string const& home) {
                std::string const pipe = home + "/pipe";
                return ::mkfifo(pipe.c_str(), 0600) == 0 && ::symlink(pipe.c_str(), lock.c_str()) == 0;
            }},
        {"a link to a folder", true,
            [](std::string const& lock, std::string const& home) {
                std::string const folder = home + "/folder";
                return ::mkdir(folder.c_str(), 0700) == 0 && ::symlink(folder.c_str(), lock.c_str()) == 0;
            }},
        {"a link to a regular file", true,
            [](std::string const& lock, std::string const& home) {
                std::string const file = home + "/file";
                std::ofstream(file) << "";
                return ::symlink(file.c_str(), lock.c_str()) == 0;
            }},
        {"a socket", true, [](std::string const& lock, std::string const&) { return makeSocket(lock) >= 0; }},
        // QLockFile clears a stale lock under a second lock beside it.
        {"a pipe at the path that clears a stale lock", true,
            [&](std::string const& lock, std::string const&) {
                std::ofstream(lock) << staleLock;
                return ::mkfifo((lock + ".rmlock").c_str(), 0600) == 0;
            }},
        {"a folder at the path that clears a stale lock", true,
            [&](std::string const& lock, std::string const&) {
                std::ofstream(lock) << staleLock;
                return ::mkdir((lock + ".rmlock").c_str(), 0700) == 0;
            }},
    };
    int row = 0;
    for (bool const asUser : runAsUsers()) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (asUser ? ", as an ordinary user" : ""));
            std::string const home = rowHome(base, "row" + std::to_string(row++), asUser);
            ASSERT_FALSE(home.empty());
            std::string const file = settingsFileIn(home);
            std::string const lock = file + ".lock";
            std::string const answer = inChild(asUser, [&]() -> std::string {
                ::setenv("HOME", home.c_str(), 1);
                AppSettings::settingsDir(0, kThisProduct, true);
                std::ofstream(file) << "[General]\nLocaleId=1049\n";
                if (!c.make(lock, home))
                    return "could not make it";
                std::string const before = thingAt(lock) + ", " + thingAt(lock + ".rmlock");
                qvtest::CapturedLog log(nimbral::logger::Warning);
                int read = 0;
                {
                    AppSettings settings(kThisProduct);
                    read = settings.value("LocaleId", 1033).toInt();
                    settings.setValue("LocaleId", 1050);
                    settings.remove("UseSalt");
                }
                std::string const after = thingAt(lock) + ", " + thingAt(lock + ".rmlock");
                return "read " + std::to_string(read) + "\n" + textOf(file) + (after == before ? "unchanged" : after)
                    + "\n" + joined(log.lines());
            });
            if (c.leftAlone) {
                std::string const odd
                    = std::string(c.name).find("clears") != std::string::npos ? lock + ".rmlock" : lock;
                EXPECT_EQ(answer,
                    "read 1033\n[General]\nLocaleId=1049\nunchanged\n3 settings: The settings lock file '" + odd
                        + "' is not a regular file: the settings file '" + file
                        + "' is left alone and the defaults are used.\n");
            } else {
                // QLockFile takes its lock away again, and a stale one with it.
                EXPECT_EQ(answer,
                    std::string("read 1049\n[General]\nLocaleId=1050\n")
                        + (std::string(c.name) == "nothing" ? "unchanged" : "none, none") + "\n");
            }
        }
    }
}

namespace {

// Values that Qt decodes through QDataStream, each of which ends a program that lets Qt decode it: a list that claims
// 2^31 entries (Qt reserves room for them before it reads one: std::bad_alloc), a value of an image type (Qt aborts
// where no application object makes such values), and a list nested 100,000 deep (the decoder recurses: stack
// overflow). The store leaves them undecoded.
constexpr char const* kUnloadable = R"(@Variant(\0\0\0\t\x7f\xff\xff\xff))";
constexpr char const* kImageTyped = R"(@Variant(\0\0\0\x41\0\0\0\0))";

std::string deeplyNested()
{
    std::string text = "@Variant(";
    for (int i = 0; i < 100000; ++i)
        text += R"(\0\0\0\t\0\0\0\x1)";
    return text + R"(\0\0\0\t\0\0\0\0))";
}

// A settings file with four values the program reads in [General], one (key) replaced by value, and a section after.
std::string fileWith(std::string const& key, std::string const& value)
{
    std::string text = "[General]\n";
    for (char const* line : {"LocaleId=1049", "Foo=text", "LogLevel=3", "NetProxyPort=8080", "Zed=after"}) {
        std::string const name = std::string(line).substr(0, std::string(line).find('='));
        text += (name == key ? name + "=" + value : std::string(line)) + "\n";
    }
    return text + "\n[Other]\nKey=kept\n";
}

// What a store over the settings file reads, key by key: the values the program reads, a key that is not set, and a
// key of another section.
std::string readAll()
{
    AppSettings settings(kThisProduct);
    std::string text;
    text += "LocaleId " + settings.value("LocaleId", 1033).toString().toStdString() + "\n";
    text += "LogLevel " + settings.value("LogLevel", 0).toString().toStdString() + "\n";
    text += "NetProxyPort " + settings.value("NetProxyPort", 0).toString().toStdString() + "\n";
    text += "Foo " + settings.value("Foo", "absent").toString().toStdString() + "\n";
    text += "Unknown " + settings.value("Unknown", "default").toString().toStdString() + "\n";
    text += "Zed " + settings.value("Zed", "absent").toString().toStdString() + "\n";
    text += "Other/Key " + settings.value("Other/Key", "absent").toString().toStdString() + "\n";
    settings.beginGroup("Other");
    text += "in Other " + settings.value("Key", "absent").toString().toStdString() + "\n";
    settings.endGroup();
    return text;
}

// readAll()'s answer for fileWith(key, ...) when the value of key counts as not set.
std::string readWithout(std::string const& key)
{
    auto const shown = [&](char const* name, char const* value, char const* absent) {
        return std::string(name) + " " + (key == name ? absent : value) + "\n";
    };
    return shown("LocaleId", "1049", "1033") + shown("LogLevel", "3", "0") + shown("NetProxyPort", "8080", "0")
        + shown("Foo", "text", "absent") + "Unknown default\nZed after\nOther/Key kept\nin Other kept\n";
}

} // namespace

// A value Qt would decode through QDataStream counts as not set, and every other value, of its section or another,
// reads as stored; reading writes nothing. Read before any application object exists, as the program reads the
// language at its start: Qt's decoder ended the program there (std::bad_alloc, an abort, a stack overflow).
TEST_F(SettingsStore, AValueQtWouldDecodeThroughAStreamCountsAsNotSet)
{
    struct Case
    {
        char const* key;
        std::string value;
    } const cases[] = {
        {"Foo", kUnloadable},
        {"LocaleId", kUnloadable},
        {"LogLevel", kUnloadable},
        {"NetProxyPort", kUnloadable},
        {"Foo", kImageTyped},
        {"LocaleId", deeplyNested()},
        {"Foo", R"(@DateTime(\0\0\0\x10\0\0\0\0))"},
        // The same value as one item of a list, written with an escaped '@', or in quotes.
        {"Foo", std::string("a, ") + kUnloadable},
        {"Foo", std::string(R"(\x40)") + (kUnloadable + 1)},
        {"LocaleId", std::string("\"") + kUnloadable + "\""},
    };
    std::string const file = AppSettings::settingsFilePath(kThisProduct).toStdString();
    AppSettings::settingsDir(0, kThisProduct, true);
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.substr(0, 40));
        std::string const text = fileWith(c.key, c.value);
        std::ofstream(file, std::ios::trunc) << text;
        std::string const answer = inChild(false, [&] {
            qvtest::CapturedLog log(nimbral::logger::Warning);
            std::string const read = readAll();
            return read + joined(log.lines());
        });
        EXPECT_EQ(answer,
            readWithout(c.key) + "3 settings: The settings file '" + file
                + "' holds 1 value(s) that cannot be read: they count as not set.\n");
        EXPECT_EQ(textOf(file), text);
    }
}

// Undecoded values among the other forms a settings file takes (a byte order mark, CR LF line ends, a value in quotes
// over two lines, a comment after a value, escapes, several sections): only those values count as not set, every
// other value reads as Qt reads it, and a write keeps them as they stood.
TEST_F(SettingsStore, UndecodedValuesAmongTheOtherFormsOfAFile)
{
    std::string const bad = kUnloadable;
    std::string const text = "\xef\xbb\xbf[General]\r\nA=1\r\nFoo=" + bad + "\r\nQuoted=\"two\nlines @ \"\r\nBad=" + bad
        + "  ; a comment\r\n\r\n[S]\r\nB=\\x40" + bad.substr(1) + "\r\nC=@ByteArray(x)\r\nD=\\x41\r\nE=a, b\r\n";
    std::string const file = AppSettings::settingsFilePath(kThisProduct).toStdString();
    AppSettings::settingsDir(0, kThisProduct, true);
    std::ofstream(file, std::ios::binary) << text;
    auto const read = [] {
        AppSettings settings(kThisProduct);
        std::string answer;
        for (char const* key : {"A", "Foo", "Quoted", "Bad", "S/B", "S/C", "S/D", "S/E"}) {
            QVariant const value = settings.value(key, "absent");
            QString const shown
                = value.type() == QVariant::StringList ? value.toStringList().join('|') : value.toString();
            answer += std::string(key) + " " + shown.toStdString() + "\n";
        }
        return answer;
    };
    std::string const kept = "Foo absent\nQuoted two\nlines @ \nBad absent\nS/B absent\nS/C x\nS/D A\nS/E a|b\n";
    std::string const logged
        = "3 settings: The settings file '" + file + "' holds 3 value(s) that cannot be read: they count as not set.\n";
    EXPECT_EQ(inChild(false,
                  [&] {
                      qvtest::CapturedLog log(nimbral::logger::Warning);
                      std::string const answer = read();
                      return answer + joined(log.lines());
                  }),
        "A 1\n" + kept + logged);
    EXPECT_EQ(textOf(file), text);

    EXPECT_EQ(inChild(false,
                  [&] {
                      qvtest::CapturedLog log(nimbral::logger::Warning);
                      AppSettings(kThisProduct).setValue("A", 2);
                      std::string const logged = joined(log.lines());
                      return read() + logged;
                  }),
        "A 2\n" + kept + logged);
    // The undecoded values as they stood (the comment goes, as Qt's writer drops comments), the rest as Qt writes it.
    EXPECT_EQ(textOf(file),
        "[General]\nA=2\nBad=" + bad + "  \nFoo=" + bad + "\nQuoted=\"two\\nlines @ \"\n\n[S]\nB=\\x40" + bad.substr(1)
            + "\nC=@ByteArray(x)\nD=A\nE=a, b\n");
}

// The program keeps what QSettings read of its file, and reads it again once it changed: such a value, written while
// the program runs, counts as not set as well.
TEST_F(SettingsStore, AnUndecodedValueWrittenWhileTheProgramRunsCountsAsNotSet)
{
    std::string const file = AppSettings::settingsFilePath(kThisProduct).toStdString();
    AppSettings::settingsDir(0, kThisProduct, true);
    std::ofstream(file) << fileWith("", "");
    std::string const answer = inChild(false, [&] {
        std::string const first = readAll();
        std::ofstream(file, std::ios::trunc) << fileWith("LogLevel", kUnloadable);
        return first + "then\n" + readAll();
    });
    EXPECT_EQ(answer, readWithout("") + "then\n" + readWithout("LogLevel"));
}

// A change written to a file that holds such a value keeps it and every other value, however the write comes about:
// at the store's end, by sync(), from the event loop, or by a removal in the section of that value. Qt's own reader
// threw std::bad_alloc out of each of these writes.
TEST_F(SettingsStore, AWriteKeepsTheUndecodedValues)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_EQ(::chmod(base.path().toUtf8().constData(), 0755), 0);
    enum EWrite
    {
        AtTheEnd,
        BySync,
        ByTheEventLoop,
        ByARemoval,
    };
    struct Case
    {
        char const* name;
        EWrite write;
    } const cases[] = {
        {"at the store's end", AtTheEnd},
        {"by sync()", BySync},
        {"from the event loop", ByTheEventLoop},
        {"by a removal in the section", ByARemoval},
    };
    int row = 0;
    for (bool const asUser : runAsUsers()) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (asUser ? ", as an ordinary user" : ""));
            std::string const home = rowHome(base, "row" + std::to_string(row++), asUser);
            ASSERT_FALSE(home.empty());
            std::string const file = settingsFileIn(home);
            std::string const answer = inChild(asUser, [&]() -> std::string {
                ::setenv("HOME", home.c_str(), 1);
                ::umask(022);
                std::string const folder = AppSettings::settingsDir(0, kThisProduct, true);
                std::ofstream(file) << fileWith("Foo", kUnloadable);
                qvtest::CapturedLog log(nimbral::logger::Warning);
                std::string status;
                {
                    AppSettings settings(kThisProduct);
                    int const read = settings.value("LocaleId", 1033).toInt();
                    if (c.write == ByARemoval) {
                        settings.remove("NetProxyPort");
                    } else {
                        settings.setValue("LogLevel", 5);
                        settings.remove("Other/Key");
                    }
                    settings.setValue("Other/New", "added");
                    if (c.write == BySync)
                        settings.sync();
                    if (c.write == ByTheEventLoop) {
                        int argc = 1;
                        char name[] = "test_settings";
                        char* argv[] = {name, nullptr};
                        QCoreApplication app(argc, argv);
                        QCoreApplication::processEvents();
                        // Written before the store's end.
                        status = textOf(file).find("added") != std::string::npos ? "written by the event loop\n"
                                                                                 : "not written by the event loop\n";
                    }
                    if (c.write == BySync)
                        status = "status " + std::to_string(settings.status()) + "\n";
                    status += "read " + std::to_string(read) + "\n";
                }
                std::string names;
                for (std::string const& name : namesIn(folder))
                    names += name + " ";
                struct stat info
                {
                };
                ::stat(file.c_str(), &info);
                std::ostringstream mode;
                mode << std::oct << (info.st_mode & 07777);
                return status + textOf(file) + names + mode.str() + "\n" + joined(log.lines());
            });
            std::string const logged = "3 settings: The settings file '" + file
                + "' holds 1 value(s) that cannot be read: they count as not set.\n";
            std::string const before = c.write == BySync ? "status 0\n"
                : c.write == ByTheEventLoop              ? "written by the event loop\n"
                                                         : "";
            std::string const foo = std::string("Foo=") + kUnloadable + "\n";
            std::string const written = c.write == ByARemoval
                ? "[General]\n" + foo + "LocaleId=1049\nLogLevel=3\nZed=after\n\n[Other]\nKey=kept\nNew=added\n"
                : "[General]\n" + foo
                    + "LocaleId=1049\nLogLevel=5\nNetProxyPort=8080\nZed=after\n\n[Other]\nNew=added\n";
            EXPECT_EQ(answer, before + "read 1049\n" + written + "Quorvane.conf 600\n" + logged);
        }
    }
}

// Two stores on one file, as the window holds one with its options waiting to be written while the proxy settings
// open another: Qt keeps one copy of the file per process, so the second store's opening writes the first one's
// changes, and Qt's reader then decoded every value, which ended the program at the options' OK. Both changes are
// written, with every other value, wherever the undecoded value stands.
TEST_F(SettingsStore, TwoStoresOnAFileWithAnUndecodedValue)
{
    std::string const bad = kUnloadable;
    struct Case
    {
        char const* name;
        std::string text;
        std::string written;
    } const cases[] = {
        {"in [General]", fileWith("Foo", bad),
            "[General]\nFoo=" + bad
                + "\nLocaleId=1049\nLogLevel=5\nNetProxyPort=3128\nZed=after\n\n[Other]\nKey=kept\n"},
        {"in a section of its own", fileWith("", "") + "\n[Bad]\nValue=" + bad + "\n",
            "[General]\nFoo=text\nLocaleId=1049\nLogLevel=5\nNetProxyPort=3128\nZed=after\n\n[Bad]\nValue=" + bad
                + "\n\n[Other]\nKey=kept\n"},
    };
    std::string const file = AppSettings::settingsFilePath(kThisProduct).toStdString();
    AppSettings::settingsDir(0, kThisProduct, true);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::trunc) << c.text;
        std::string const answer = inChild(false, [&] {
            AppSettings first(kThisProduct);
            first.setValue("LogLevel", 5);
            {
                AppSettings second(kThisProduct);
                second.setValue("NetProxyPort", 3128);
            }
            first.sync();
            return "status " + std::to_string(first.status()) + "\n" + textOf(file);
        });
        EXPECT_EQ(answer, "status 0\n" + c.written);
    }
}

// A value that ends in a backslash (written "\\", as Qt writes a login such as CORP\), or a comment that ends in one,
// just above an undecoded value: the value reads as Qt reads it and stays in the file unchanged after a write, and the
// undecoded value stays undecoded. The line is not taken to go on past its end.
TEST_F(SettingsStore, ABackslashAtTheEndOfALineAboveAnUndecodedValue)
{
    std::string const bad = kUnloadable;
    struct Case
    {
        char const* name;
        std::string text;
    } const cases[] = {
        {"value, LF", "[General]\nNetProxyLogin=CORP\\\\\nFoo=" + bad + "\nLogLevel=3\n"},
        {"value, CR LF", "[General]\r\nNetProxyLogin=CORP\\\\\r\nFoo=" + bad + "\r\nLogLevel=3\r\n"},
        {"comment", "[General]\nNetProxyLogin=CORP\\\\\n; a comment\\\nFoo=" + bad + "\nLogLevel=3\n"},
    };
    std::string const file = AppSettings::settingsFilePath(kThisProduct).toStdString();
    AppSettings::settingsDir(0, kThisProduct, true);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::trunc | std::ios::binary) << c.text;
        std::string const answer = inChild(false, [&] {
            std::string read;
            {
                AppSettings settings(kThisProduct);
                read = settings.value("NetProxyLogin").toString().toStdString() + " "
                    + settings.value("Foo", "absent").toString().toStdString() + " "
                    + settings.value("LogLevel").toString().toStdString() + "\n";
                settings.setValue("LogLevel", 5);
            }
            return read + textOf(file);
        });
        EXPECT_EQ(answer, "CORP\\ absent 3\n[General]\nFoo=" + bad + "\nLogLevel=5\nNetProxyLogin=CORP\\\\\n");
    }
}

// A write that fails (a folder its user may not write), then a new store in the same process: the failure shows in
// the status, and the new store neither ends the program nor waits; it still sees the change that could not be
// written, as QSettings does with any such change, and the file stays as it was. Qt's reader decoded the whole file
// again for the new store, which ended the program; so did a write the old store could not take the value out for
// (a list with an item in quotes over two lines).
TEST_F(SettingsStore, AFailedWriteThenANewStoreInTheSameProcess)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_EQ(::chmod(base.path().toUtf8().constData(), 0755), 0);
    // The superuser writes whatever the folder's mode says: the row runs as an ordinary user.
    bool const asUser = qvtest::canSwitchUser();
    std::string const value[] = {kUnloadable, std::string("a, \"b\nc\", ") + kUnloadable};
    int row = 0;
    for (std::string const& bad : value) {
        SCOPED_TRACE(bad);
        std::string const home = rowHome(base, "home" + std::to_string(row++), asUser);
        ASSERT_FALSE(home.empty());
        std::string const file = settingsFileIn(home);
        std::string const text = fileWith("Foo", bad);
        std::string const answer = inChild(asUser, [&]() -> std::string {
            ::setenv("HOME", home.c_str(), 1);
            std::string const folder = AppSettings::settingsDir(0, kThisProduct, true);
            std::ofstream(file) << text;
            ::chmod(file.c_str(), 0600);
            ::chmod(folder.c_str(), 0500);
            std::string status;
            {
                AppSettings settings(kThisProduct);
                settings.setValue("LogLevel", 5);
                settings.sync();
                status = "status " + std::to_string(settings.status()) + "\n";
            }
            return status + readAll();
        });
        std::string withChange = readWithout("Foo");
        withChange.replace(withChange.find("LogLevel 3"), 10, "LogLevel 5");
        EXPECT_EQ(answer, "status " + std::to_string(QSettings::AccessError) + "\n" + withChange);
        EXPECT_EQ(textOf(file), text);
        EXPECT_EQ(inChild(asUser,
                      [&] {
                          ::setenv("HOME", home.c_str(), 1);
                          return readAll();
                      }),
            readWithout("Foo"));
        // Lets the test's folder go again.
        ::chmod((home + "/.config/quorvane.example/Quorvane").c_str(), 0700);
    }
}

// The file holds the enciphered proxy password: no read or write copies any of it anywhere but its own folder (the
// temporary folder stays empty), and the folder holds the file alone once the store is done, after a write that
// failed as well.
TEST_F(SettingsStore, NothingIsMadeOutsideTheSettingsFolder)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    std::string const file = AppSettings::settingsFilePath(kThisProduct).toStdString();
    std::string const folder = AppSettings::settingsDir(0, kThisProduct, true);
    std::ofstream(file) << fileWith("Foo", kUnloadable) << "\n[Bad]\nList=a, \"b\nc\", " << kUnloadable << "\n";
    std::string const answer = inChild(false, [&] {
        ::setenv("TMPDIR", temporary.path().toUtf8().constData(), 1);
        std::string seen;
        {
            AppSettings settings(kThisProduct);
            settings.value("Foo");
            settings.value("Bad/List");
            settings.setValue("LogLevel", 5);
            settings.remove("Other/Key");
            // While the store is open, too.
            seen = std::to_string(namesIn(temporary.path().toStdString()).size()) + " while open\n";
        }
        readAll();
        // A write that fails: a file where the store's folder would be.
        ::setenv("HOME", (homePath() + "/elsewhere").c_str(), 1);
        std::ofstream(homePath() + "/elsewhere");
        AppSettings failing(kThisProduct);
        failing.setValue("LogLevel", 6);
        failing.sync();
        return seen + "status " + std::to_string(failing.status()) + "\n";
    });
    EXPECT_EQ(answer, "0 while open\nstatus " + std::to_string(QSettings::AccessError) + "\n");
    EXPECT_EQ(namesIn(temporary.path().toStdString()), std::vector<std::string>{});
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Quorvane.conf"});
    EXPECT_NE(textOf(file).find(std::string("Foo=") + kUnloadable + "\n"), std::string::npos);
}
