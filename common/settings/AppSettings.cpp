#include "settings/AppSettings.h"

#include "file/PathUtils.h"
#include "file/StringUtils.h"
#include "io/UniqueFd.h"
#include "settings/HomeDir.h"
#include "tables/ProductTable.h"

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
    : QSettings(fileName, QSettings::NativeFormat, nullptr)
    , m_productId(productId)
{ }

void AppSettings::setValue(QString const& key, QVariant const& value)
{
    keepFilePrivate();
    QSettings::setValue(key, value);
}

void AppSettings::remove(QString const& key)
{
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
