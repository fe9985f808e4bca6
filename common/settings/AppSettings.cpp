#include "settings/AppSettings.h"

#include "file/PathUtils.h"
#include "file/StringUtils.h"
#include "io/UniqueFd.h"
#include "settings/HomeDir.h"
#include "settings/IniFormat.h"
#include "settings/IniValues.h"
#include "settings/SettingsWarning.h"
#include "tables/ProductTable.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbral {

using settings::internal::warn;

namespace {

// The folder shared by all of the maker's products under ~/.config.
std::string vendorFolder()
{
    return str::lowerAscii(kMakerDomain);
}

// The lock QSettings takes for a write is a QLockFile at the absolute path of the settings file with ".lock" added;
// QLockFile clears a stale one under a second lock at that path with ".rmlock" added.
QString lockPathOf(QString const& fileName)
{
    return QFileInfo(fileName).absoluteFilePath() + QStringLiteral(".lock");
}

// The first lock path that holds anything but a regular file, or empty. QLockFile waits for ever on such a thing: it
// opens a pipe to read who holds the lock, which waits until something writes to it, and it tries again and again to
// clear a folder or a link it takes for a stale lock. Looking without following a link opens nothing.
std::string oddLockPath(QString const& fileName)
{
    QString const lock = lockPathOf(fileName);
    for (QString const& path : {lock, lock + QStringLiteral(".rmlock")}) {
        std::string const name = QFile::encodeName(path).toStdString();
        struct stat info
        {
        };
        if (::fstatat(AT_FDCWD, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode))
            return name;
    }
    return {};
}

// QSettings opens the path to read it, which waits on a pipe until something writes to it, and its save puts a file
// of its own in the pipe's place; its lock waits for ever on anything but a regular file at a lock path
// (oddLockPath). Looking at the paths opens nothing, so it cannot wait.
bool leaveAlone(QString const& fileName)
{
    std::string const path = QFile::encodeName(fileName).toStdString();
    if (path::fileKind(path) == path::EFileKind::Other) {
        warn("The settings file '" + path + "' is not a regular file: it is left alone and the defaults are used.");
        return true;
    }
    if (fileName.isEmpty())
        return false;
    std::string const lock = oddLockPath(fileName);
    if (lock.empty())
        return false;
    warn("The settings lock file '" + lock + "' is not a regular file: the settings file '" + path
        + "' is left alone and the defaults are used.");
    return true;
}

bool isDirectory(std::string const& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

AppSettings::AppSettings(unsigned long productId)
    : AppSettings(settingsFilePath(productId), productId)
{ }

AppSettings::AppSettings(QString const& fileName, unsigned long productId)
    : AppSettings(fileName, productId, leaveAlone(fileName))
{ }

AppSettings::AppSettings(QString const& fileName, unsigned long productId, bool leftAlone)
    : QSettings(leftAlone ? QString() : fileName, settings::ini::format(), nullptr)
    , m_productId(productId)
    , m_leftAlone(leftAlone)
{ }

void AppSettings::setValue(QString const& key, QVariant const& value)
{
    if (m_leftAlone)
        return;
    keepFilePrivate();
    QSettings::setValue(key, value);
}

void AppSettings::remove(QString const& key)
{
    if (m_leftAlone)
        return;
    keepFilePrivate();
    QSettings::remove(key);
}

QVariant AppSettings::value(QString const& key, QVariant const& defaultValue) const
{
    QVariant const stored = QSettings::value(key, defaultValue);
    return settings::ini::isUndecoded(stored) ? defaultValue : stored;
}

// QSettings writes through a temporary file that takes over the mode of the file it replaces, and a new file gets
// the umask's mode: making the file first, owner-only, keeps every write private from the start.
void AppSettings::keepFilePrivate()
{
    if (m_filePrivate)
        return;
    m_filePrivate = true;
    const std::string file = fileName().toStdString();
    const auto slash = file.rfind('/');
    if (slash == std::string::npos)
        return;
    const std::string folder = file.substr(0, slash);
    if (!folder.empty() && !isDirectory(folder))
        path::createDirs(folder.c_str());
    io::CUniqueFd const fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (fd)
        ::fchmod(fd.get(), S_IRUSR | S_IWUSR);
}

std::string AppSettings::settingsDir(unsigned long parentProductId, unsigned long productId, bool createDirs)
{
    std::string dir = settings::internal::homeDir();
    if (dir.empty())
        return dir;
    const std::string name = productNameById(productId);
    if (name.empty())
        return dir;

    path::join(dir, ".config");
    path::join(dir, vendorFolder());
    if (parentProductId != 0) {
        const std::string parentName = productNameById(parentProductId);
        if (!parentName.empty())
            path::join(dir, parentName);
    }
    path::join(dir, name);

    if (createDirs && !isDirectory(dir))
        path::createDirs(dir.c_str());
    return dir;
}

QString AppSettings::settingsFilePath(unsigned long productId)
{
    std::string productName = "Unknown";
    unsigned long parentId = 0;
    SProductInfo<char> info;
    if (findProductInfo(info, productId)) {
        productName = info.name;
        parentId = static_cast<unsigned long>(info.parentId);
    }

    std::string dir = settingsDir(parentId, productId, false);
    if (!dir.empty()) {
        path::join(dir, productName);
        dir += ".conf";
    }
    return QString::fromStdString(dir);
}

} // namespace nimbral
