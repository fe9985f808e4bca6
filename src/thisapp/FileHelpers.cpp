#include "thisapp/FileHelpers.h"

#include "io/UniqueFd.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/OutputPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace thisapp {

namespace {

// Gives the owner of the file open as fd read and write permission, keeping the other bits (the set-id and sticky
// bits too). fd is opened with O_PATH on the entry itself, so it is that file and no other, whatever has happened to
// its name since. fchmod refuses such a descriptor, and the file cannot be opened again for reading where its owner
// may not read it (0200, 0000); its entry under /proc names the descriptor's own file, never one a link leads to, so
// chmod through it changes that file's mode, as the C library's fchmodat does for a name that must not be followed.
// The result is not looked at: a name is removed here whatever its file's mode, so a failed change costs nothing.
void grantOwnerReadWrite(int fd, mode_t mode)
{
    mode_t const now = mode & 07777;
    mode_t const wanted = now | S_IRUSR | S_IWUSR;
    if (wanted != now)
        (void)::chmod(internal::descriptorPath(fd).c_str(), wanted);
}

// forceRemoveFile on an encoded name; removed is left alone where nothing went.
bool removeEntry(QByteArray const& name, ERemoved& removed)
{
    // Opened once, without following a link: the type, the link count and the mode are this entry's own, so a link
    // put in the name's place between a test and a change cannot turn the change onto the file it names.
    nimbral::io::CUniqueFd const entry(::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry)
        return errno == ENOENT || errno == ENOTDIR;
    struct stat before
    {
    };
    if (internal::statFresh(entry.get(), std::string(), 0, before) != 0)
        return false;
    // A file with other names outlives the removal of this one: its mode is not this removal's to change.
    if (S_ISREG(before.st_mode) && before.st_nlink == 1)
        grantOwnerReadWrite(entry.get(), before.st_mode);
    if (::unlink(name.constData()) != 0)
        return errno == ENOENT;
    if (S_ISLNK(before.st_mode)) {
        removed = ERemoved::Link;
        return true;
    }
    // Whether the file is gone is asked of the file after the removal, so that a name given to it meanwhile counts.
    struct stat after
    {
    };
    nlink_t const left
        = internal::statFresh(entry.get(), std::string(), 0, after) == 0 ? after.st_nlink : before.st_nlink - 1;
    removed = left > 0 ? ERemoved::Name : ERemoved::File;
    return true;
}

} // namespace

QString urlText(QString const& text, QString const& url)
{
    return QStringLiteral("<html><head/><body><p><a href=\"") + url
        + QStringLiteral("\"><span style=\"text-decoration: underline; color:#0000ff;\">") + text
        + QStringLiteral("</span></a></p></body></html>");
}

bool forceRemoveFile(QString const& path, ERemoved* removed)
{
    ERemoved gone = ERemoved::Nothing;
    bool const ok = removeEntry(QFile::encodeName(path), gone);
    if (removed != nullptr)
        *removed = gone;
    return ok;
}

bool namesOneFile(std::string const& a, std::string const& b)
{
    if (a == b)
        return true;
    struct stat first
    {
    };
    struct stat second
    {
    };
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0
        && internal::SFileId::fromStat(first) == internal::SFileId::fromStat(second);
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
