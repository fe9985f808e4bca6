#include "thisapp/FileHelpers.h"

#include "thisapp/OutputPath.h"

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
    // Setting permissions follows a link, removing does not: through a link only the link goes.
    if (QFileInfo(path).isSymLink())
        return file.remove();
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
    // Walked and made as a job makes its output's folders: a path typed by the user may lead through a shared folder
    // such as /tmp, where another user's link or folder must not decide where new folders appear.
    internal::SOutputEnd end;
    if (internal::walkOutputPath(path.toStdString(), true, end, true).isSet())
        return false;
    internal::CMadeFolders folders;
    if (folders.makeFor(end).isSet())
        return false;
    folders.keep();
    return true;
}

} // namespace thisapp
