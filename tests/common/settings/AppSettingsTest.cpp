#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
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
