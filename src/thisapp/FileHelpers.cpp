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

// How the removal of one entry ended.
enum class EEntryRemoval
{
    Removed,
    Absent,
    // The entry is not the file expected (removeEntryAt).
    Changed,
    Failed,
};

// Whether the entry opened as entry (its own state: before) is the input as the job read it. A link at the input's
// name led the job to the file it names: that file is compared, as the link leads to it now.
bool isInputAsRead(int folder, char const* name, struct stat const& before, SInputRead const& read)
{
    if (!S_ISLNK(before.st_mode))
        return read.isUnchanged(SInputState::fromStat(before));
    struct stat target
    {
    };
    return internal::statFresh(folder, name, 0, target) == 0 && read.isUnchanged(SInputState::fromStat(target));
}

// Removes the entry name in folder (a path and AT_FDCWD for forceRemoveFile), where expected is given only while it
// is the input as the job read it; removed is left alone where nothing went.
EEntryRemoval removeEntryAt(int folder, char const* name, SInputRead const* expected, ERemoved& removed)
{
    // Opened once, without following a link: the type, the link count and the mode are this entry's own, so a link
    // put in the name's place between a test and a change cannot turn the change onto the file it names.
    nimbral::io::CUniqueFd const entry(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry)
        return errno == ENOENT || errno == ENOTDIR ? EEntryRemoval::Absent : EEntryRemoval::Failed;
    struct stat before
    {
    };
    if (internal::statFresh(entry.get(), std::string(), 0, before) != 0)
        return EEntryRemoval::Failed;
    if (expected != nullptr && !isInputAsRead(folder, name, before, *expected))
        return EEntryRemoval::Changed;
    // A file with other names outlives the removal of this one: its mode is not this removal's to change.
    if (S_ISREG(before.st_mode) && before.st_nlink == 1)
        grantOwnerReadWrite(entry.get(), before.st_mode);
    if (::unlinkat(folder, name, 0) != 0)
        return errno == ENOENT ? EEntryRemoval::Absent : EEntryRemoval::Failed;
    if (S_ISLNK(before.st_mode)) {
        removed = ERemoved::Link;
        return EEntryRemoval::Removed;
    }
    // Whether the file is gone is asked of the file after the removal, so that a name given to it meanwhile counts.
    struct stat after
    {
    };
    nlink_t const left
        = internal::statFresh(entry.get(), std::string(), 0, after) == 0 ? after.st_nlink : before.st_nlink - 1;
    removed = left > 0 ? ERemoved::Name : ERemoved::File;
    return EEntryRemoval::Removed;
}

// What a refused walk to the input's folder means for the input: the walk's own refusals (the shared-folder rule, a
// start folder that cannot be judged) keep it; a folder of the path that is missing now means that the input is gone
// from its name; any other failure of the file system is a failed removal.
EInputRemoval walkRefusal(nimbral::gen::Result const& refused)
{
    using nimbral::gen::errnoResult;
    if (refused == errnoResult(ENOENT) || refused == errnoResult(ENOTDIR))
        return EInputRemoval::Gone;
    return refused.category == errnoResult(0).category ? EInputRemoval::Failed : EInputRemoval::KeptPathRefused;
}

EInputRemoval inputRemovalOf(ERemoved removed)
{
    switch (removed) {
    case ERemoved::Link:
        return EInputRemoval::RemovedLink;
    case ERemoved::Name:
        return EInputRemoval::RemovedName;
    case ERemoved::File:
    case ERemoved::Nothing:
        break;
    }
    return EInputRemoval::RemovedFile;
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
    EEntryRemoval const outcome = removeEntryAt(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, gone);
    bool const ok = outcome == EEntryRemoval::Removed || outcome == EEntryRemoval::Absent;
    if (removed != nullptr)
        *removed = gone;
    return ok;
}

EInputRemoval removeReadInput(QString const& path, SInputRead const& read)
{
    // The last link is not followed: a link at the input's name is removed as a link.
    internal::SOutputEnd end;
    nimbral::gen::Result const walked
        = internal::walkOutputPath(QFile::encodeName(path).toStdString(), false, end, true);
    if (walked.isSet())
        return walkRefusal(walked);
    if (!end.missing.empty() || !end.exists)
        return EInputRemoval::Gone;
    ERemoved removed = ERemoved::Nothing;
    switch (removeEntryAt(end.folder.get(), end.name.c_str(), &read, removed)) {
    case EEntryRemoval::Removed:
        return inputRemovalOf(removed);
    case EEntryRemoval::Absent:
        return EInputRemoval::Gone;
    case EEntryRemoval::Changed:
        return EInputRemoval::KeptChanged;
    case EEntryRemoval::Failed:
        break;
    }
    return EInputRemoval::Failed;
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
