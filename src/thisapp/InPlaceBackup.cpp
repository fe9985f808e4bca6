#include "thisapp/InPlaceBackup.h"

#include "thisapp/FileIdentity.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/JobLog.h"
#include "thisapp/SideFileName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace thisapp::internal {

using nimbral::gen::errnoResult;

CInPlaceBackup::CInPlaceBackup(int folder, std::string const& name)
    : m_folder(folder)
    , m_fileName(name)
{ }

// Until it is complete the copy is unnamed (gone with the process, should it be killed) or under the partial mark
// (removed by the write, or as abandoned by a later job), never a backup that is not one. It is this job's user's,
// readable by them alone, as every side file a job makes: a later job names only backups of its own user's, whoever
// owns the output.
int CInPlaceBackup::open(bool namedOnly)
{
    return openSideFile(m_folder, m_fileName, namedOnly, m_backup, m_backupName);
}

int CInPlaceBackup::file() const
{
    return m_backup.get();
}

int CInPlaceBackup::complete(off_t size, std::function<void(SFileStamp const& stamp)> const& mark)
{
    if (::ftruncate(m_backup.get(), size) != 0)
        return errno;
    struct stat made
    {
    };
    mark(::fstat(m_backup.get(), &made) == 0 ? SFileStamp::of(made) : SFileStamp{});
    if (::fsync(m_backup.get()) != 0)
        return errno;
    return nameComplete();
}

// The copy, complete and on the disk, gets its backup name, then the folder is flushed.
int CInPlaceBackup::nameComplete()
{
    std::string const partialName = m_backupName;
    int err = nameSideFile(m_backup.get(), m_folder, m_fileName, kBackupMark, m_backupName);
    if (err == 0 && !partialName.empty() && isAtName(m_backup.get(), m_folder, partialName))
        m_leftoverName = partialName;
    if (err == 0)
        err = syncFolder(m_folder);
    return err;
}

std::string const& CInPlaceBackup::name() const
{
    return m_backupName;
}

// The old contents are safe in the file again, or the new ones are in place: what fails from here on is told in
// the log, and the backup copy then stays. A partial name it kept goes first: left alone, it would name a lone copy
// of old contents as a partial output of a job that did not finish; where it cannot go, the copy keeps its backup
// name too, and is told as the backup copy it is (the partial name is then a second link, which the next job removes).
void CInPlaceBackup::remove(int injected, std::function<void()> const& staying)
{
    std::string failedName;
    int err = 0;
    if (!m_leftoverName.empty() && ::unlinkat(m_folder, m_leftoverName.c_str(), 0) != 0) {
        err = errno;
        failedName = "its partial name " + m_leftoverName;
    } else {
        m_leftoverName.clear();
        err = injected;
        if (err == 0 && ::unlinkat(m_folder, m_backupName.c_str(), 0) != 0)
            err = errno;
    }
    if (err != 0) {
        staying();
        logJobWarning(kInPlaceLogTag,
            "Failed to remove the backup copy " + m_backupName + (failedName.empty() ? "" : " (" + failedName + ")")
                + ". Error: " + causeText({errnoResult(err), {}}));
        return;
    }
    m_backupName.clear();
    err = syncFolder(m_folder);
    if (err != 0)
        logJobWarning(kInPlaceLogTag, "Failed to flush the output folder. Error: " + causeText({errnoResult(err), {}}));
}

// Closing it releases this job's hold on it: from then on a later job may judge it as any copy left beside the file.
void CInPlaceBackup::close()
{
    m_backup.reset();
}

// The partial name first, as in remove.
void CInPlaceBackup::removeNames()
{
    for (std::string const* name : {&m_leftoverName, &m_backupName}) {
        if (!name->empty())
            ::unlinkat(m_folder, name->c_str(), 0);
    }
}

} // namespace thisapp::internal
