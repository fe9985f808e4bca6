#include "settings/AppSettings.h"

#include "file/PathUtils.h"
#include "file/StringUtils.h"
#include "io/UniqueFd.h"
#include "logger/LogLevel.h"
#include "logger/LogRec.h"
#include "logger/LogSender.h"
#include "settings/HomeDir.h"
#include "tables/ProductTable.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbral {

namespace {

// The folder shared by all of the maker's products under ~/.config.
std::string vendorFolder()
{
    return str::lowerAscii(kMakerDomain);
}

// QSettings opens the path to read it, which waits on a pipe until something writes to it, and its save puts a file
// of its own in the pipe's place. Looking at the path opens nothing, so it cannot wait.
bool leaveAlone(QString const& fileName)
{
    std::string const path = QFile::encodeName(fileName).toStdString();
    if (path::fileKind(path) != path::EFileKind::Other)
        return false;
    auto* sender = logger::internal::LogSender<char>::instance();
    if (sender->isEnabled(logger::Warning)) {
        logger::internal::LogRec<char> rec(sender, logger::Warning, "settings");
        rec << "The settings file '" << path << "' is not a regular file: it is left alone and the defaults are used.";
    }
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
    : QSettings(leftAlone ? QString() : fileName, QSettings::NativeFormat, nullptr)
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
