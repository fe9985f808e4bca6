#include "thisapp/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace thisapp {

QString urlText(QString const& text, QString const& url)
{
    return QStringLiteral("<html><head/><body><p><a href=\"") + url
        + QStringLiteral("\"><span style=\"text-decoration: underline; color:#0000ff;\">") + text
        + QStringLiteral("</span></a></p></body></html>");
}

bool forceRemoveFile(QString const& path)
{
    QFile file(path);
    if (!file.exists())
        return true;
    // A read-only file (an earlier output, say) must not stay behind; the owner gets read and write access first.
    file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser);
    return file.remove();
}

bool existsFile(QString const& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool existsDir(QString const& path)
{
    return !path.isEmpty() && QDir(path).exists();
}

bool createDir(QString const& path)
{
    if (path.isEmpty())
        return false;
    return QDir(path).exists() || QDir().mkpath(path);
}

bool createDirForFile(QString const& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.exists())
        return true;
    const QString folder = info.absolutePath();
    if (folder.isEmpty())
        return false;
    return QDir(folder).exists() || QDir().mkpath(folder);
}

} // namespace thisapp
