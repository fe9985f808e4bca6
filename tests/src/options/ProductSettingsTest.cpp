#include "options/AppSettings.h"

#include "ScopedHome.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

int permissionBits(std::string const& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Every entry under a folder with its bytes (empty for folders), to tell whether anything in it changed.
std::vector<std::pair<std::string, QByteArray>> snapshot(std::string const& folder)
{
    std::vector<std::pair<std::string, QByteArray>> entries;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
        QFile file(QString::fromStdString(entry.path().string()));
        QByteArray bytes;
        if (entry.is_regular_file() && file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        entries.emplace_back(entry.path().string(), bytes);
    }
    return entries;
}

} // namespace

// A store opened on a file of the caller's choosing keeps its keys there, private to the user, and leaves the
// product's own store alone.
TEST(ProductSettings, StoreOnAGivenFileStaysInThatFile)
{
    webtest::ScopedHome const home;
    {
        CAppSettings own;
        own.setValue("LocaleId", 1031);
    }
    std::string const ownFolder = home.path() + "/.config";
    auto const before = snapshot(ownFolder);

    TempDir const elsewhere;
    QString const file = QString::fromStdString(elsewhere / "other.conf");
    mode_t const oldMask = ::umask(022);
    {
        CAppSettings settings(file);
        EXPECT_EQ(settings.fileName(), file);
        EXPECT_EQ(settings.productId(), CAppSettings::kProductId);
        settings.setValue("LocaleId", 1036);
        settings.setValue("OutputDirPath", QStringLiteral("/tmp/out"));
    }
    ::umask(oldMask);
    EXPECT_EQ(permissionBits(file.toStdString()), 0600);

    CAppSettings reopened(file);
    EXPECT_EQ(reopened.status(), QSettings::NoError);
    EXPECT_EQ(reopened.value("LocaleId", 1033).toInt(), 1036);
    EXPECT_EQ(reopened.value("OutputDirPath").toString(), QStringLiteral("/tmp/out"));
    EXPECT_EQ(snapshot(ownFolder), before);
    EXPECT_EQ(CAppSettings().value("LocaleId", 1033).toInt(), 1031);
}
