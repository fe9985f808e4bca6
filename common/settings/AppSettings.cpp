#include "settings/AppSettings.h"

#include "file/PathUtils.h"
#include "file/StringUtils.h"
#include "io/UniqueFd.h"
#include "logger/LogLevel.h"
#include "logger/LogRec.h"
#include "logger/LogSender.h"
#include "settings/HomeDir.h"
#include "settings/UnloadableValues.h"
#include "tables/ProductTable.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <exception>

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

void warn(std::string const& text)
{
    auto* sender = logger::internal::LogSender<char>::instance();
    if (sender->isEnabled(logger::Warning)) {
        logger::internal::LogRec<char> rec(sender, logger::Warning, "settings");
        rec << text;
    }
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

// How long a rewrite that takes out values Qt cannot load waits for another writer's lock.
constexpr int kLockWaitMs = 5000;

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

// The rest of the file in a QSettings of its own, in a private scratch folder that goes with it: over an empty file
// when nothing of the file can be loaded, and none without a scratch folder (every such read gives the default).
struct AppSettings::SFallback
{
    QTemporaryDir scratch;
    // Before the scratch folder in destruction: it writes its changes there at its end.
    std::unique_ptr<QSettings> settings;
};

AppSettings::~AppSettings()
{
    if (m_pending)
        sync();
}

void AppSettings::setValue(QString const& key, QVariant const& value)
{
    if (m_leftAlone)
        return;
    keepFilePrivate();
    // Puts the value among the changes without decoding anything of the file.
    QSettings::setValue(key, value);
    m_pending = true;
    m_changes.emplace_back(fullKey(key), value);
    if (m_fallback && m_fallback->settings)
        m_fallback->settings->setValue(m_changes.back().first, value);
}

void AppSettings::remove(QString const& key)
{
    if (m_leftAlone)
        return;
    keepFilePrivate();
    m_pending = true;
    m_changes.emplace_back(fullKey(key), std::nullopt);
    if (m_fallback && m_fallback->settings)
        m_fallback->settings->remove(m_changes.back().first);
    try {
        QSettings::remove(key);
        return;
    } catch (std::exception const&) {
        // QSettings decodes the key's section first, and a value it cannot load throws out of that before anything
        // was removed: the file is written without such values, then the key is removed from what is left.
    }
    if (dropUnloadableValues() && trySync()) {
        try {
            QSettings::remove(key);
            return;
        } catch (std::exception const&) { }
    }
    m_writeFailed = true;
}

QVariant AppSettings::value(QString const& key, QVariant const& defaultValue) const
{
    try {
        return QSettings::value(key, defaultValue);
    } catch (std::exception const&) {
        // Qt could not load a value of the key's section; the section stays undecoded, so ask the rest of the file.
    }
    SFallback const& rest = fallback();
    return rest.settings ? rest.settings->value(fullKey(key), defaultValue) : defaultValue;
}

bool AppSettings::contains(QString const& key) const
{
    try {
        return QSettings::contains(key);
    } catch (std::exception const&) { }
    SFallback const& rest = fallback();
    return rest.settings && rest.settings->contains(fullKey(key));
}

QStringList AppSettings::allKeys() const
{
    return listed(&QSettings::allKeys);
}

QStringList AppSettings::childKeys() const
{
    return listed(&QSettings::childKeys);
}

QStringList AppSettings::childGroups() const
{
    return listed(&QSettings::childGroups);
}

void AppSettings::sync()
{
    m_pending = false;
    if (m_leftAlone)
        return;
    if (trySync())
        return;
    // A write decodes every section of the file, and a value Qt cannot load throws out of that before anything was
    // written: the file is written without such values, and then with this object's changes.
    if (dropUnloadableValues() && trySync()) {
        m_fallback.reset();
        return;
    }
    m_writeFailed = true;
}

QSettings::Status AppSettings::status() const
{
    return m_writeFailed ? QSettings::AccessError : QSettings::status();
}

bool AppSettings::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        sync();
        return true;
    }
    return QSettings::event(event);
}

QStringList AppSettings::listed(QStringList (QSettings::*list)() const) const
{
    try {
        return (static_cast<QSettings const*>(this)->*list)();
    } catch (std::exception const&) {
        // As for value: the rest of the file answers.
    }
    SFallback const& rest = fallback();
    if (!rest.settings)
        return {};
    QString const prefix = group();
    if (prefix.isEmpty())
        return (rest.settings.get()->*list)();
    rest.settings->beginGroup(prefix);
    QStringList listed = (rest.settings.get()->*list)();
    rest.settings->endGroup();
    return listed;
}

QString AppSettings::fullKey(QString const& key) const
{
    QString const prefix = group();
    return prefix.isEmpty() ? key : prefix + QLatin1Char('/') + key;
}

AppSettings::SFallback& AppSettings::fallback() const
{
    if (m_fallback)
        return *m_fallback;
    m_fallback = std::make_unique<SFallback>();
    SFallback& rest = *m_fallback;
    std::string const path = QFile::encodeName(fileName()).toStdString();
    std::optional<QByteArray> kept;
    int dropped = 0;
    QString const file = rest.scratch.filePath(QStringLiteral("settings.conf"));
    if (rest.scratch.isValid()) {
        if (std::optional<QByteArray> const text = settings::internal::readRegularFile(fileName()))
            kept = settings::internal::withoutUnloadableValues(*text, rest.scratch.path(), dropped);
    }
    // With nothing that can be loaded, an empty store: the defaults.
    if (!kept)
        warn("The settings file '" + path + "' holds a value that cannot be read: the defaults are used.");
    else if (dropped > 0)
        warn("The settings file '" + path + "' holds " + std::to_string(dropped)
            + " value(s) that cannot be read: they count as not set.");
    if (!rest.scratch.isValid() || !settings::internal::writeNewFile(file, kept.value_or(QByteArray())))
        return rest;
    rest.settings = std::make_unique<QSettings>(file, QSettings::NativeFormat);
    for (auto const& change : m_changes) {
        if (change.second)
            rest.settings->setValue(change.first, *change.second);
        else
            rest.settings->remove(change.first);
    }
    return rest;
}

bool AppSettings::trySync()
{
    try {
        QSettings::sync();
        return true;
    } catch (std::exception const&) {
        return false;
    }
}

bool AppSettings::dropUnloadableValues()
{
    QString const file = fileName();
    std::string const path = QFile::encodeName(file).toStdString();
    // Looked at again: something put at a lock path since the store was opened must not hold this write either.
    if (file.isEmpty() || !oddLockPath(file).empty())
        return false;
    QTemporaryDir const scratch;
    if (!scratch.isValid())
        return false;
    QLockFile lock(lockPathOf(file));
    if (!lock.tryLock(kLockWaitMs))
        return false;
    std::optional<QByteArray> const text = settings::internal::readRegularFile(file);
    int dropped = 0;
    std::optional<QByteArray> const kept
        = text ? settings::internal::withoutUnloadableValues(*text, scratch.path(), dropped) : std::nullopt;
    if (!kept)
        return false;
    // Another program may have taken them out meanwhile: QSettings is let try again.
    if (dropped == 0)
        return true;
    // As QSettings writes: through a new file that takes the mode of the one it replaces, the link's target for a
    // link.
    QSaveFile out(file);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly) || out.write(*kept) != kept->size() || !out.commit())
        return false;
    lock.unlock();
    warn("The settings file '" + path + "' held " + std::to_string(dropped)
        + " value(s) that could not be read: they were taken out of it.");
    // QSettings reads the file again at its next sync, as it changed in size.
    return true;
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
