#include "thisapp/LeftBackups.h"

#include "io/FolderListing.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/OutputPath.h"
#include "thisapp/SideFileName.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace thisapp {

namespace {

using internal::SFileId;
using nimbral::io::CUniqueFd;

// What a file under a side name of the output is to the job that finds it.
enum class ESideFile
{
    // Not one a job of this user's made for this output (or it changed, or could not be examined, while looked at):
    // never named, never touched.
    Foreign,
    // A living job holds it: that job's own, which it removes or puts in place itself.
    Held,
    // Nobody holds it: what a killed job left.
    Abandoned,
    // This user's, but whether a job still holds it cannot be told (it may not be opened, or the system offers no
    // such lock there).
    Unsure,
};

struct SFound
{
    std::string name;
    bool backup = false;
    // fstatat of the name succeeded: info holds what it found.
    bool examined = false;
    struct stat info
    {
    };
    // A partial name that is a second link of the output or of a backup beside it: what a job killed between the
    // link and the unlink of a rename left, where the file system has no rename that refuses to replace. The name is
    // the leftover, not the file.
    bool extraLink = false;
    ESideFile state = ESideFile::Foreign;
    // A backup copy that carries the older mark.
    bool olderMark = false;
    // A backup copy that records the file it was made of (kBackupOriginMark), and what it holds judged by that.
    bool hasOrigin = false;
    internal::SBackupOrigin origin;
    EBackupKind kind = EBackupKind::Restorable;
};

std::string const& nameOf(SFound const& found)
{
    return found.name;
}

std::string const& nameOf(SSideFile const& file)
{
    return file.path;
}

// Side files are told, and judged, in the order of their names (their paths, where they carry one).
template <class File>
void sortByName(std::vector<File>& files)
{
    std::sort(files.begin(), files.end(), [](File const& a, File const& b) { return nameOf(a) < nameOf(b); });
}

// The regular file at the output's name, as far as a look can tell without opening it: its identity and its contents
// mark where that counts (trustedContents, ContentsMarks.h).
struct SOutputSeen
{
    bool exists = false;
    SFileId id;
    internal::SContentsMark contents;

    SFileId const* at() const { return exists ? &id : nullptr; }
};

// Opened for reading only, so that looking is not taken for a write by anyone watching (sync and backup tools), and
// without changing its access time. Never a link, never waiting for a FIFO or a device.
CUniqueFd openToLook(int folder, std::string const& name)
{
    return CUniqueFd(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_NOATIME | O_CLOEXEC));
}

// Whether the partial found is a second link of the output (output: its identity, where there is one) or of one of
// the backups found.
bool secondLinkOfOurs(SFound const& partial, std::vector<SFound> const& all, SFileId const* output)
{
    SFileId const id = SFileId::fromStat(partial.info);
    if (output != nullptr && id == *output)
        return true;
    return std::any_of(all.begin(), all.end(),
        [&id](SFound const& other) { return other.backup && other.examined && SFileId::fromStat(other.info) == id; });
}

// The links a side file may have and still be one a job made: one, or two where the other is a leftover partial
// name (of a backup, or the output's own).
bool expectedLinks(SFound const& found, std::vector<SFound> const& all)
{
    if (found.info.st_nlink == 1 || found.extraLink)
        return true;
    SFileId const id = SFileId::fromStat(found.info);
    return found.backup && found.info.st_nlink == 2 && std::any_of(all.begin(), all.end(), [&id](SFound const& other) {
        return other.extraLink && SFileId::fromStat(other.info) == id;
    });
}

// Whether the file open as fd carries the extended attribute mark. Only its presence counts: no value is asked for.
bool carries(int fd, char const* mark)
{
    return ::fgetxattr(fd, mark, nullptr, 0) >= 0;
}

// Whose a side file is to this process: this user's own, and for root also a partial output that carries root's
// hand-over mark, whoever owns it now (only root can set that mark, and only root's job gives a file away). Asked of
// the file opened, once it is known to be the one examined.
bool ours(SFound const& found, int fd)
{
    if (found.info.st_uid == ::geteuid())
        return true;
    return ::geteuid() == 0 && !found.backup && carries(fd, internal::kHandedOverMark);
}

// Whether a copy holds what a file's contents mark names, by the digests its origin records: under "rewriting", the
// file's last whole contents (the copy's own digest); under "whole", contents that the finished job wrote over on
// purpose: the last whole contents, or any incomplete state of the file since them. The one rule for the copies beside
// a name (kindOf) and those found through the mark beside the file's other names (copiesOfMarkIn).
bool namedByMark(internal::SBackupOrigin const& origin, internal::SContentsMark const& mark)
{
    using EState = internal::SContentsMark::EState;
    if (!origin.knowsContents())
        return false;
    if (mark.state == EState::Rewriting)
        return origin.digest == mark.digest;
    return mark.state == EState::Whole && (origin.digest == mark.digest || origin.wholeDigest == mark.digest);
}

// What a backup copy holds, judged by the digests its origin records against the contents mark of the file now at the
// output's name (ContentsMarks.h): the copy of the file's last whole contents while the file is incomplete; a copy of
// contents that a job which finished wrote over on purpose; else what it is, with no advice either way. Where the
// file carries no mark that counts (one someone else could have set, a file system without user attributes), nothing
// can be told against it, and the copy is told as what the file held before.
EBackupKind kindOf(internal::SBackupOrigin const& origin, SOutputSeen const& output)
{
    using EState = internal::SContentsMark::EState;
    if (!output.exists)
        return origin.knowsContents() && !origin.ofIncomplete() ? EBackupKind::Restorable
                                                                : EBackupKind::SomeOldContents;
    if (output.id != origin.file)
        return EBackupKind::OfAnotherFile;
    // An earlier version's copy records no digest: whether it holds the file's last whole contents cannot be told.
    if (!origin.knowsContents())
        return EBackupKind::SomeOldContents;
    internal::SContentsMark const& now = output.contents;
    if (namedByMark(origin, now))
        return now.state == EState::Rewriting ? EBackupKind::OfIncompleteOutput : EBackupKind::Older;
    if (origin.ofIncomplete())
        return EBackupKind::CopyOfIncomplete;
    return now.state == EState::None ? EBackupKind::Restorable : EBackupKind::SomeOldContents;
}

// What a backup copy open as fd says of itself: the older mark, and where it came from. A copy changed since its job
// left it is told by that alone: its digests no longer say what it holds.
void readBackupMarks(int fd, SFound& found, SOutputSeen const& output)
{
    found.olderMark = carries(fd, internal::kOlderMark);
    std::string text;
    found.hasOrigin = internal::readMark(fd, internal::kBackupOriginMark, text)
        && internal::SBackupOrigin::parse(text, found.origin);
    if (found.hasOrigin)
        found.kind
            = found.origin.unchangedIn(found.info) ? kindOf(found.origin, output) : EBackupKind::ChangedSinceMade;
}

// Judges the entry found under a side name (examined already), setting its state, and for a backup copy what its
// marks say; output: the regular file at the output's name, if any. Only this user's own files are a job's: no other
// user's, not even those of the output's owner, nor root's; but for root, a partial it handed over.
void judge(int folder, SFound& found, std::vector<SFound> const& all, SOutputSeen const& seen)
{
    SFileId const* const output = seen.at();
    found.state = ESideFile::Foreign;
    struct stat const& info = found.info;
    bool const mayBeHandedOver = ::geteuid() == 0 && !found.backup;
    if (!found.examined || !S_ISREG(info.st_mode) || !expectedLinks(found, all)
        || (info.st_uid != ::geteuid() && !mayBeHandedOver))
        return;
    // The output itself under a side name that is not a leftover link (the job's own partial, renamed over the output
    // since the folder was listed): never named.
    if (output != nullptr && SFileId::fromStat(info) == *output && !found.extraLink)
        return;
    CUniqueFd const fd = openToLook(folder, found.name);
    // Only a refusal says that the file is there and cannot be looked into; any other failure (gone meanwhile, an
    // input/output error of the file system) tells nothing about it.
    if (!fd) {
        if ((errno == EACCES || errno == EPERM) && info.st_uid == ::geteuid())
            found.state = ESideFile::Unsure;
        return;
    }
    struct stat opened
    {
    };
    if (::fstat(fd.get(), &opened) != 0 || SFileId::fromStat(opened) != SFileId::fromStat(info)
        || !ours(found, fd.get()))
        return;
    if (found.backup)
        readBackupMarks(fd.get(), found, seen);
    switch (internal::wholeFileLock(fd.get())) {
    case internal::EWholeFileLock::Free:
        found.state = ESideFile::Abandoned;
        return;
    case internal::EWholeFileLock::Held:
        found.state = ESideFile::Held;
        return;
    case internal::EWholeFileLock::Unknown:
        break;
    }
    found.state = ESideFile::Unsure;
}

// The regular file at name in folder, and with withContents its contents mark where that counts, read through a
// descriptor that opens nothing of it (O_PATH): a look neither reads nor writes the output.
SOutputSeen seeOutput(int folder, std::string const& name, bool withContents)
{
    SOutputSeen seen;
    struct stat info
    {
    };
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return seen;
    seen.exists = true;
    seen.id = SFileId::fromStat(info);
    if (!withContents)
        return seen;
    CUniqueFd const fd(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened
    {
    };
    if (fd && ::fstat(fd.get(), &opened) == 0 && SFileId::fromStat(opened) == seen.id)
        seen.contents = internal::trustedContents(fd.get(), opened);
    return seen;
}

// What a scan judges: the partial outputs alone, for the removal of those abandoned, or every side file, backup
// copies with what their marks say.
enum class EScanOf
{
    Partials,
    All,
};

// Every entry of folder that isSide(entry name, mark) takes for a backup copy or a partial output, looked at afresh
// (examined is false where it cannot be), each partial name told whether it is a second link of one of ours (output:
// the file at the output's name, where there is one). Empty where the folder cannot be listed.
template <class IsSide>
std::vector<SFound> sideFilesIn(int folder, IsSide isSide, SFileId const* output)
{
    std::vector<SFound> all;
    {
        nimbral::io::CFolderListing listing(folder);
        if (!listing)
            return all;
        while (dirent const* entry = listing.next()) {
            SFound found;
            found.name = entry->d_name;
            found.backup = isSide(found.name, internal::kBackupMark);
            if (found.backup || isSide(found.name, internal::kPartialMark))
                all.push_back(std::move(found));
        }
    }
    // Asked of the file system afresh: the link counts judged below may have changed a moment ago.
    for (SFound& found : all)
        found.examined = internal::statFresh(folder, found.name, AT_SYMLINK_NOFOLLOW, found.info) == 0;
    for (SFound& found : all)
        found.extraLink
            = !found.backup && found.examined && found.info.st_nlink == 2 && secondLinkOfOurs(found, all, output);
    return all;
}

// Every entry of folder under a side name of name, sorted by name; those of the kind of asks for are judged, and every
// backup copy is examined all the same (a partial name may be a second link of one). Empty where the folder cannot be
// listed.
std::vector<SFound> scan(int folder, std::string const& name, EScanOf of, SOutputSeen& seen)
{
    seen = seeOutput(folder, name, of == EScanOf::All);
    std::vector<SFound> all = sideFilesIn(
        folder,
        [&name](std::string const& entry, char const* mark) { return internal::isSideFileName(entry, name, mark); },
        seen.at());
    for (SFound& found : all) {
        if (of == EScanOf::All || !found.backup)
            judge(folder, found, all, seen);
    }
    sortByName(all);
    return all;
}

// The job removes a partial output (or a leftover name of one) only where it is sure nobody needs it: held by no
// living job. Every file judged is this user's own.
bool removable(SFound const& found)
{
    return !found.backup && found.state == ESideFile::Abandoned;
}

// Removes the name of the partial found, while it is still the file judged and nobody holds it. The read lock is
// taken before the last look and kept until the name is gone: a living job's lock refuses it, and a job that makes a
// new file under this name meanwhile finds its own lock refused and leaves that name.
void removeName(int folder, SFound const& found)
{
    CUniqueFd const fd = openToLook(folder, found.name);
    if (!fd || internal::lockWholeFileShared(fd.get()) != 0)
        return;
    struct stat opened
    {
    };
    SFileId const judged = SFileId::fromStat(found.info);
    if (::fstat(fd.get(), &opened) == 0 && SFileId::fromStat(opened) == judged
        && internal::stillAtItsName(folder, found.name, judged).isOk())
        ::unlinkat(folder, found.name.c_str(), 0);
}

// The whole path of folder (a descriptor) followed by a slash, as side files beside an output are named to the user;
// empty where the system names no path for it. The sentences that name side files by their names alone say that they
// are beside the output.
std::string folderPathOf(int folder)
{
    std::string path;
    if (!internal::pathThroughParents(folder, path))
        return {};
    return path == "/" ? path : path + "/";
}

// The backup copies in folder, under any output's backup name, that hold what the output's contents mark names (the
// digest of its last whole contents) and were made of the output, judged as the copies beside the output are
// (output: the file at the output's name and its mark), a partial name left as a second link included; none that a
// living job holds.
std::vector<SFound> copiesOfMarkIn(int folder, SOutputSeen const& output)
{
    std::vector<SFound> all = sideFilesIn(folder, &internal::hasSideMark, output.at());
    std::vector<SFound> copies;
    for (SFound& found : all) {
        if (!found.backup || !found.examined)
            continue;
        judge(folder, found, all, output);
        // A copy that a living job holds is that job's, which is writing the file right now.
        if (found.state != ESideFile::Foreign && found.state != ESideFile::Held && found.hasOrigin
            && found.kind != EBackupKind::ChangedSinceMade && namedByMark(found.origin, output.contents)
            && found.origin.file == output.id)
            copies.push_back(std::move(found));
    }
    sortByName(copies);
    return copies;
}

// The folder the output's contents mark names, opened through the path it recorded, only where that path still leads
// to that very folder; none otherwise.
CUniqueFd recordedFolder(internal::SContentsMark const& mark)
{
    if (mark.copyFolderPath.empty())
        return {};
    CUniqueFd folder(::open(mark.copyFolderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    SFileId found;
    if (!folder || !internal::identityOfFile(folder.get(), found) || found != mark.copyFolder)
        return {};
    return folder;
}

// The copies that hold what the output's contents mark names, seen from folder.
struct SCopiesOfMark
{
    internal::EIncomplete where = internal::EIncomplete::No;
    // Standing copies, Here or Elsewhere, and the path of the folder they were found in (with a slash, where known).
    std::vector<SFound> copies;
    std::string prefix;
    CUniqueFd otherFolder;
};

// Whether copy, found through the output's mark, is among all, the side files beside the output's name, which are
// judged and told as such: it was found in that very folder, under a side name of the output.
bool judgedAlready(SCopiesOfMark const& named, SFound const& copy, std::vector<SFound> const& all)
{
    return !named.otherFolder
        && std::any_of(all.begin(), all.end(), [&copy](SFound const& other) { return other.name == copy.name; });
}

// Where the copies that hold the output's last whole contents stand, by the folder its mark names, seen from folder
// (EIncomplete, LeftBackups.h).
SCopiesOfMark findCopiesOfMark(int folder, SOutputSeen const& output)
{
    SCopiesOfMark found;
    SFileId here;
    if (output.contents.state == internal::SContentsMark::EState::None || !internal::identityOfFile(folder, here))
        return found;
    bool const elsewhere = output.contents.copyFolder != here;
    if (elsewhere) {
        found.otherFolder = recordedFolder(output.contents);
        if (!found.otherFolder) {
            found.where = internal::EIncomplete::CopyOutOfReach;
            return found;
        }
    }
    int const copyFolder = elsewhere ? found.otherFolder.get() : folder;
    found.copies = copiesOfMarkIn(copyFolder, output);
    if (found.copies.empty())
        return found;
    found.where = elsewhere ? internal::EIncomplete::CopyElsewhere : internal::EIncomplete::CopyHere;
    found.prefix = folderPathOf(copyFolder);
    return found;
}

// The copies the output's contents mark names that stand beside other names of the file (in folder or in the folder
// the mark names) are told with those beside the output: where the output is incomplete, the copies of its last
// whole contents (in another folder only said to be there, as where whether they stand cannot be told); where a job
// finished writing it whole, the copies of what that job wrote over, which may be deleted, with their whole paths.
void tellCopiesOfMark(int folder, SOutputSeen const& output, std::vector<SFound> const& all, SSideFiles& side)
{
    bool const rewriting = output.contents.state == internal::SContentsMark::EState::Rewriting;
    SCopiesOfMark const found = findCopiesOfMark(folder, output);
    if (rewriting) {
        bool const told = std::any_of(side.backups.begin(), side.backups.end(),
            [](SSideFile const& backup) { return backup.kind == EBackupKind::OfIncompleteOutput; });
        side.incompleteElsewhere = !told
            && (found.where == internal::EIncomplete::CopyOutOfReach
                || found.where == internal::EIncomplete::CopyElsewhere);
        if (found.where == internal::EIncomplete::CopyElsewhere)
            return;
    }
    for (SFound const& copy : found.copies) {
        if (!judgedAlready(found, copy, all))
            side.backups.push_back({found.prefix + copy.name, static_cast<std::uint64_t>(copy.info.st_size),
                copy.info.st_mtime, copy.kind});
    }
    sortByName(side.backups);
}

// What a backup copy found beside the output is told as: a copy of the last whole contents of an incomplete file is
// told so whatever else it carries, and so is a copy changed since its job left it; else one that a finished job
// marked as older stays older.
EBackupKind toldKind(SFound const& found)
{
    bool const keepsItsKind
        = found.kind == EBackupKind::OfIncompleteOutput || found.kind == EBackupKind::ChangedSinceMade;
    return found.olderMark && !keepsItsKind ? EBackupKind::Older : found.kind;
}

} // namespace

// What is told of the side files beside name in folder: those a job of this user's left, not held by a living one,
// but for a partial name that is a second link of a file (the file keeps its other name, and the next job removes
// this one).
SSideFiles sideFilesBeside(int folder, std::string const& name)
{
    SSideFiles side;
    SOutputSeen output;
    std::vector<SFound> const all = scan(folder, name, EScanOf::All, output);
    side.outputExisted = output.exists;
    std::string const prefix = all.empty() ? std::string() : folderPathOf(folder);
    for (SFound const& found : all) {
        if (found.state == ESideFile::Foreign || found.state == ESideFile::Held)
            continue;
        if (removable(found) && found.extraLink)
            continue;
        SSideFile file{prefix + found.name, static_cast<std::uint64_t>(found.info.st_size), found.info.st_mtime,
            found.backup ? toldKind(found) : found.kind};
        (found.backup ? side.backups : side.partials).push_back(std::move(file));
    }
    tellCopiesOfMark(folder, output, all, side);
    return side;
}

namespace {

// Gives the backup copy found in folder the older mark, while it is still the file examined, and adds its path (prefix
// and name) to older, also where it cannot be marked; err: the errno of the first that could not be, where none was
// before.
void markOlder(int folder, SFound const& found, std::string const& prefix, std::vector<std::string>& older, int& err)
{
    older.push_back(prefix + found.name);
    if (found.olderMark)
        return;
    CUniqueFd const fd = openToLook(folder, found.name);
    struct stat opened
    {
    };
    int failed = 0;
    if (!fd || ::fstat(fd.get(), &opened) != 0)
        failed = errno;
    else if (SFileId::fromStat(opened) != SFileId::fromStat(found.info))
        older.pop_back();
    else
        failed = internal::setMark(fd.get(), internal::kOlderMark, "1");
    if (err == 0)
        err = failed;
}

} // namespace

namespace internal {

void removeAbandonedPartials(int folder, std::string const& name)
{
    SOutputSeen output;
    for (SFound const& found : scan(folder, name, EScanOf::Partials, output)) {
        if (removable(found))
            removeName(folder, found);
    }
}

std::vector<std::string> markBackupsOlder(int folder, std::string const& name, SFileId const* written, int& err)
{
    err = 0;
    SOutputSeen output;
    std::vector<SFound> const all = scan(folder, name, EScanOf::All, output);
    std::string const prefix = all.empty() ? std::string() : folderPathOf(folder);
    std::vector<std::string> older;
    for (SFound const& found : all) {
        if (!found.backup || (found.state != ESideFile::Abandoned && found.state != ESideFile::Unsure)
            || found.kind == EBackupKind::ChangedSinceMade)
            continue;
        bool const madeOfWritten = written != nullptr && found.origin.file == *written;
        if (found.hasOrigin && !madeOfWritten && !found.olderMark)
            continue;
        markOlder(folder, found, prefix, older, err);
    }
    // The copies of what the job wrote over that stand beside another name of the file, in this folder or the one its
    // mark names: those the look before the job named.
    SCopiesOfMark const named = findCopiesOfMark(folder, output);
    int const copyFolder = named.otherFolder ? named.otherFolder.get() : folder;
    for (SFound const& copy : named.copies) {
        if (!judgedAlready(named, copy, all) && copy.kind == EBackupKind::Older
            && (copy.state == ESideFile::Abandoned || copy.state == ESideFile::Unsure))
            markOlder(copyFolder, copy, named.prefix, older, err);
    }
    return older;
}

EIncomplete fileIncomplete(int folder, SFileId const& file, SContentsMark const& mark)
{
    SOutputSeen output;
    output.exists = true;
    output.id = file;
    output.contents = mark;
    if (mark.state != SContentsMark::EState::Rewriting)
        return EIncomplete::No;
    return findCopiesOfMark(folder, output).where;
}

} // namespace internal

} // namespace thisapp
