#pragma once

#include "io/UniqueFd.h"
#include "thisapp/ContentsMarks.h"

#include <functional>
#include <string>
#include <sys/types.h>

namespace thisapp::internal {

// The backup copy a write in place keeps of the file's old contents, beside the file, and the names it goes by: none
// or the partial one while it is filled (SideFileName.h), the backup name "<name>.quorvane-backup-XXXXXXXX" only once
// it is complete and on the disk. The write fills it; this class makes it, completes it (complete: the one place its
// last steps are taken, in their order) and removes it when told. It never removes it on its own: whether the copy
// may go is the write's judgement (it may, only while the file holds complete contents on the disk).
class CInPlaceBackup
{
public:
    // folder: the folder of the file's name that the write goes through; name: the file's name there.
    CInPlaceBackup(int folder, std::string const& name);

    // Makes the new, empty copy, this job's user's and readable by them alone. namedOnly: a named one from the start,
    // as the tests ask (OutputHooks.h). 0 or an errno.
    int open(bool namedOnly);
    // The copy, open for reading and writing while this job holds it.
    int file() const;
    // Completes the filled copy: cuts it to size, the file's old length (its last holes have no blocks to write);
    // tells mark its stamp, final from then on, while nothing of it is on the disk yet, for the origin mark that goes
    // there with it; flushes it; and only then gives it its backup name (never replacing anything) and flushes the
    // folder. 0 or an errno.
    int complete(off_t size, std::function<void(SFileStamp const& stamp)> const& mark);
    // The name it has, for the log.
    std::string const& name() const;
    // Removes the copy and flushes the folder; what fails is told in the log. injected: the errno the removal fails
    // with in a test, or 0. Where the copy stays (under its backup name), staying hears it first, before the log.
    void remove(int injected, std::function<void()> const& staying);
    // Lets go of this job's hold on the copy: its names stay.
    void close();
    // Removes every name the copy still has, quietly.
    void removeNames();

private:
    int nameComplete();

    int const m_folder;
    std::string const m_fileName;
    nimbral::io::CUniqueFd m_backup;
    // The backup copy's name while it has one: under the partial mark while it is filled (where it is not unnamed),
    // under the backup mark once it is complete.
    std::string m_backupName;
    // Its partial name, where the rename to the backup name left it as a second link (a link and an unlink whose
    // unlink failed).
    std::string m_leftoverName;
};

} // namespace thisapp::internal
