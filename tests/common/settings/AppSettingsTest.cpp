#include "settings/AppSettings.h"

#include "CapturedLog.h"

#include <gtest/gtest.h>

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
