#pragma once

#include "io/UniqueFd.h"
#include "thisapp/FileIdentity.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace thisapp {

// What earlier jobs left beside an output for its user to see to. Only files a job of this program made for that
// output are ever named: a regular file under the output's side name ("<name>.quorvane-backup-XXXXXXXX" or
// "<name>.quorvane-partial-XXXXXXXX"), not a link, owned by this process's user (whoever owns the output), with one
// link, or two where the other is a partial name left beside it by a killed rename. For root, also a partial output
// that carries root's hand-over mark (kHandedOverMark): one a job of root's gave to the output's owner before it was
// killed. Anything else under such a name, such as another user's file or a link planted in a shared folder, is left
// alone and never named; so is a file that a living job holds (wholeFileLock, FileSystemLinux.h): it is that job's,
// and goes with it.

// What a backup copy holds, as far as the digests its origin records and the contents mark of the file now at the
// output's name tell (ContentsMarks.h): a look reads no contents. The order the copies are told in is
// sideFilesSentences' (SideFilesText.h).
enum class EBackupKind
{
    // The output's last whole contents, and the output is incomplete: a job that did not finish was overwriting it.
    // The one kind offered back over the output with the file standing.
    OfIncompleteOutput,
    // What the output held before a job that did not finish, where nothing more can be told: no file stands at the
    // output's name (what a file by that name held), or the file carries no contents mark that counts (one someone
    // else could have set, a file system without user attributes), or the copy records no origin.
    Restorable,
    // Made of another file than the one now at the output's name (moved away, or replaced, as cp -a replaces a file
    // with a new one): it holds what that file held, and is never offered back over the output.
    OfAnotherFile,
    // Contents the output held at some time before a job wrote over it, not known to be its last whole contents nor
    // contents that a job which finished wrote over (or made by an earlier version, which recorded no digest): told as
    // what it is, with no advice either way.
    SomeOldContents,
    // Changed since the job that made it left it (its size or modification time differ from those its origin
    // records: edited by hand, say): it may hold bytes found nowhere else, and what it holds is not known. Told as
    // what it is, never offered back nor called deletable, whatever its marks say.
    ChangedSinceMade,
    // A copy of the output that a later job made while an earlier one had left it incomplete, whichever of the file's
    // names, in whichever folder, it wrote through. It does not hold the output's last whole contents, and is never
    // offered back.
    CopyOfIncomplete,
    // A job that finished wrote the output whole over what the copy holds, so copying it back would undo that job:
    // known by the output's "whole" contents mark, whose digest is the copy's (or the one the copy was made of while
    // the output was incomplete), by the mark a finishing job of this user's puts on it (kOlderMark), or, in that
    // job's own report, by the job itself.
    Older,
};

// One file found beside the output, as it was when examined.
struct SSideFile
{
    std::string path;
    std::uint64_t bytes = 0;
    // Its last modification, seconds since the epoch: for a backup copy, when the job that made it copied the old
    // contents (or, for one changed since, when it was changed).
    std::time_t modified = 0;
    // A backup copy only: what it holds.
    EBackupKind kind = EBackupKind::Restorable;
};

struct SSideFiles
{
    // A regular file stood at the output's name (for a job: when it began), so the backups hold its old contents.
    bool outputExisted = false;
    // Backup copies, sorted by path: the old contents of a file whose write in place was killed, or could not put
    // them back, or could not remove its copy once it had finished. They are the user's to copy back over the file
    // (which keeps its other links) or to delete, each as its kind says. Where the output is incomplete, the copy
    // that holds its contents from before is among them wherever it lies in the output's folder, beside another name
    // of the file too.
    std::vector<SSideFile> backups;
    // The output is incomplete, and the copy that holds its contents from before lies in another folder, beside the
    // name of the file that the job which did not finish wrote through: found standing there, or that folder cannot
    // be reached to tell (EIncomplete).
    bool incompleteElsewhere = false;
    // Partial outputs that no living job is known to hold, sorted by path: killed jobs left them (where the file
    // system has no unnamed files, what a killed job had written so far), and the next job on this output removes
    // those it can tell nobody holds, where it may. One holds the whole output of a job killed before it was put in
    // place.
    std::vector<SSideFile> partials;
    // In a job's own report only: the job's temporary file, which it could not remove once it had written the output
    // whole (in place) from it. It holds a second copy of the output's new contents (for a decryption, plaintext).
    std::vector<SSideFile> outputCopies;

    bool empty() const { return backups.empty() && !incompleteElsewhere && partials.empty() && outputCopies.empty(); }
};

// The side files beside the output name in folder (a descriptor, such as the one the walk of the output path ends
// at): the names are read and examined through it (fstatat without following links), never through a path walked
// again. A partial name left as a second link of the output or of a backup is not named (the next job removes the
// name, and the file keeps its other one), nor an entry that cannot be examined or opened for any reason but a
// refusal, nor the output itself under a side name that the listing still showed. The copies that hold the digest the
// output's contents mark carries (ContentsMarks.h) are looked for among the backup copies in folder, whatever name of
// the file they lie beside, or in the other folder the mark names (fileIncomplete): where the mark says "rewriting",
// the output is told as incomplete only while one stands, or cannot be reached; where it says "whole", they are told as
// older contents, with their whole paths.
// Touches nothing: every file is opened for reading only and asked about its lock, never locked; empty where there
// are none, or the folder cannot be listed.
SSideFiles sideFilesBeside(int folder, std::string const& name);

namespace internal {

struct SContentsMark;

// The mark (an extended attribute, in the namespace only root may set or read) that a job of root's puts on its
// partial output while the file is still root's, before it gives the file to the output's owner to be renamed over
// the output: a partial owned by another user that carries it was made by a job of root's, and root's next job
// removes it as its own. The job takes it off the output once the rename is done; should it be killed between the
// two, the output keeps it, invisible to everyone but root, and never carried to a new file.
constexpr char kHandedOverMark[] = "trusted.quorvane.handed-over";

// The mark (an extended attribute of the user namespace) that a job which has written the output whole puts on the
// backup copies beside it that this user's earlier jobs left: they hold older contents from then on.
constexpr char kOlderMark[] = "user.quorvane.older";

// At a job's start: removes the partial outputs of name in folder that this user's killed jobs left (a regular file
// of this user's, with one link, that no living job holds; for root, one carrying kHandedOverMark too, whoever owns
// it), each only while it is still the file examined, and the partial names that a killed rename left as a second
// link of the output or of a backup (that name only: the file keeps its other one). Others are left alone; the job
// names them afterwards where it may (sideFilesBeside).
void removeAbandonedPartials(int folder, std::string const& name);

// Once a job has written the output whole, while it still holds the file it wrote (its lock or claim), so that no
// other job can have made a copy of its result yet: marks with kOlderMark each backup copy beside it that
// sideFilesBeside names and that was made of the file the job wrote over (written: the file written in place, or the
// one a rename replaced; null for a new output), or whose origin is not recorded (a file system without user
// attributes), opened for reading only (the mark needs no more than the owner's right to write the file, and changes
// nothing else of it); and so each copy of what the job wrote over that its contents mark names beside another name
// of the file, in this folder or the one the mark names (those the look before the job named). A copy made of another
// file that stood at this name is not older than anything this job wrote. Gives the paths, as sideFilesBeside names
// them, of every copy that is older contents now, also those that could not be marked, for the job's own report; err:
// 0, or the errno of the first that could not be marked (ENOTSUP where the file system keeps no such attributes: later
// looks then cannot tell these copies as older).
std::vector<std::string> markBackupsOlder(int folder, std::string const& name, SFileId const* written, int& err);

// Whether a file is incomplete, and where the copy of its last whole contents stands.
enum class EIncomplete
{
    // No "rewriting" mark, or no copy of its digest stands: the user put the contents back and deleted the copies,
    // or deleted them; nothing can bring the last whole contents back.
    No,
    // A copy stands in the folder the file is reached through.
    CopyHere,
    // A copy stands in the other folder the mark names.
    CopyElsewhere,
    // The copies lie in another folder that cannot be reached (moved, renamed, closed to this user, or its path too
    // long to be recorded): whether one still stands cannot be told.
    CopyOutOfReach,
};

// Whether a file is incomplete, seen from folder (a descriptor, that of the name it is reached through), judged by
// its contents mark that counts (trustedContents, ContentsMarks.h): the one judgement a job makes before it writes
// the file in place and a look makes of the copies beside it. The file is incomplete only while a backup copy of its
// last whole contents stands where its "rewriting" mark says: a copy of this user's under any output's backup name
// that was made of file, records the mark's digest and was not changed since, as sideFilesBeside judges copies, looked
// for in folder, or in another folder through the path the mark recorded, where that path still leads to that very
// folder.
EIncomplete fileIncomplete(int folder, SFileId const& file, SContentsMark const& mark);

} // namespace internal

} // namespace thisapp
