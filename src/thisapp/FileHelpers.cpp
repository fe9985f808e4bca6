#include "thisapp/FileHelpers.h"

#include "io/UniqueFd.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/InputRead.h"
#include "thisapp/OutputPath.h"
#include "thisapp/OutputWritten.h"
#include "thisapp/ReadLease.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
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

// Why the input is to be kept, for what was done to it since the job opened it (changes: all that was found).
std::optional<ERemoval> keptForChange(EFileChange changes)
{
    switch (changes) {
    case EFileChange::Contents:
        return ERemoval::KeptChanged;
    case EFileChange::OpenedForWriting:
        return ERemoval::KeptOpenedForWriting;
    case EFileChange::Attributes:
        return ERemoval::KeptAttributesChanged;
    case EFileChange::None:
        break;
    }
    return std::nullopt;
}

// What the watch heard of its file so far; nothing where there is no watch.
EFileChange heardBy(std::shared_ptr<CFileWatch> const& watch)
{
    return watch ? watch->change() : EFileChange::None;
}

// How the output stands, for what its watch heard (changes) where it is still the file the job left.
EOutputNow outputAfter(EFileChange changes)
{
    switch (changes) {
    case EFileChange::None:
        return EOutputNow::AsWritten;
    case EFileChange::OpenedForWriting:
        return EOutputNow::OpenedForWriting;
    case EFileChange::Attributes:
    case EFileChange::Contents:
        break;
    }
    return EOutputNow::Changed;
}

// Why the input is to be kept, for how its output stands; nothing where it stands as the job left it.
std::optional<ERemoval> keptForOutput(EOutputNow now)
{
    switch (now) {
    case EOutputNow::Changed:
        return ERemoval::KeptOutputChanged;
    case EOutputNow::OtherFile:
        return ERemoval::KeptOutputOtherFile;
    case EOutputNow::OpenedForWriting:
        return ERemoval::KeptOutputOpenedForWriting;
    case EOutputNow::HeldForWriting:
        return ERemoval::KeptOutputHeldForWriting;
    case EOutputNow::AsWritten:
        break;
    }
    return std::nullopt;
}

// The output as the removal after an encryption holds it from its look until the input is gone: the lease taken
// before the look and the job's watch on it, with the tests' moment before the deletion.
struct SOutputHold
{
    internal::CReadLease lease;
    std::shared_ptr<CFileWatch> watch;
    SRemovalHooks const* hooks = nullptr;
};

// Why the input is to be kept, judged on the entry name in folder opened as entry (its own state: before): what was
// done to it since the job read it, or a program that holds it for writing and can still change it. Nothing where it
// may go. A link at the input's name led the job to the file it names: that file is judged, as the link leads to it
// now, and its path is the file judged (judged). lease: taken on the file judged before it is looked at, and held
// by the caller until the deletion.
std::optional<ERemoval> whyKeepInput(int folder, char const* name, int entry, struct stat const& before,
    SInputRead const& read, QString& judged, internal::CReadLease& lease)
{
    nimbral::io::CUniqueFd target;
    if (S_ISLNK(before.st_mode)) {
        target.reset(::openat(folder, name, O_PATH | O_CLOEXEC));
        if (!target)
            return ERemoval::KeptChanged;
    }
    int const file = target ? target.get() : entry;
    internal::CReadLease::ETaken const taken = lease.take(file);
    // Looked at once the lease stands, so that no program can open it for writing unseen from here on.
    struct stat info
    {
    };
    if (internal::statFresh(file, std::string(), 0, info) != 0)
        return ERemoval::KeptChanged;
    EFileChange const changes = read.whileRead | changeBetween(read.opened, SFileState::of(info), read.watch != nullptr)
        | heardBy(read.watch);
    if (std::optional<ERemoval> const kept = keptForChange(changes))
        return kept;
    if (taken == internal::CReadLease::ETaken::HeldByWriter)
        return ERemoval::KeptHeldForWriting;
    std::string path;
    if (target && internal::kernelPath(target.get(), path))
        judged = QFile::decodeName(QByteArray::fromStdString(path));
    return std::nullopt;
}

// Why the input is to be kept at the very moment of its deletion after an encryption, once both files had their last
// look (inputLease: the input's, output: the output's hold). Both must have been watched, and the watches are asked
// once more; a program that asked to open either for writing since waits for the leases, but could change it the
// moment they go; and what needs no write (a rename) is not held off by a lease, so the name in folder must still hold
// the entry looked at (its state then: before). All is asked before the answer is chosen, the leases and then the name
// last, and nothing follows them but the deletion: a program that acts on either file from then on is not seen.
std::optional<ERemoval> whyKeepAtDeletion(int folder, char const* name, struct stat const& before,
    SInputRead const& read, internal::CReadLease const& inputLease, SOutputHold const& output)
{
    if (!read.watch || !output.watch)
        return ERemoval::KeptNotWatched;
    if (output.hooks != nullptr && output.hooks->afterLastLook)
        output.hooks->afterLastLook();
    EFileChange const inputChanges = read.watch->change();
    EFileChange const outputChanges = output.watch->change();
    bool const inputAsked = inputLease.broken();
    bool const outputAsked = output.lease.broken();
    // The lease keeps the file judged alive under its descriptor, so a file renamed over it tells the watch of a lost
    // name only: the name is asked which file it holds.
    struct stat now
    {
    };
    bool const sameName = internal::statFresh(folder, name, AT_SYMLINK_NOFOLLOW, now) == 0
        && internal::SFileId::fromStat(now) == internal::SFileId::fromStat(before);
    if (inputAsked)
        return ERemoval::KeptHeldForWriting;
    if (outputAsked)
        return ERemoval::KeptOutputHeldForWriting;
    if (!sameName)
        return ERemoval::KeptChanged;
    if (std::optional<ERemoval> const kept = keptForChange(inputChanges))
        return kept;
    return keptForOutput(outputAfter(outputChanges));
}

// Removes the entry name in folder (a path and AT_FDCWD for forceRemoveFile), where expected is given only while it
// is the input as the job read it and nobody holds it for writing (whyKeepInput), and where output is given too, only
// while that still holds at the deletion (whyKeepAtDeletion). judged: the file compared, where a link led to it.
ERemoval removeEntryAt(
    int folder, char const* name, SInputRead const* expected, SOutputHold const* output, QString& judged)
{
    // Opened once, without following a link: the type, the link count and the mode are this entry's own, so a link
    // put in the name's place between a test and a change cannot turn the change onto the file it names.
    nimbral::io::CUniqueFd const entry(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry)
        return errno == ENOENT || errno == ENOTDIR ? ERemoval::Gone : ERemoval::Failed;
    struct stat before
    {
    };
    if (internal::statFresh(entry.get(), std::string(), 0, before) != 0)
        return ERemoval::Failed;
    // Held until the name is gone: a program that opens the file for writing meanwhile waits until then.
    internal::CReadLease lease;
    if (expected != nullptr) {
        std::optional<ERemoval> kept = whyKeepInput(folder, name, entry.get(), before, *expected, judged, lease);
        if (!kept && output != nullptr)
            kept = whyKeepAtDeletion(folder, name, before, *expected, lease, *output);
        if (kept)
            return *kept;
    }
    // A file with other names outlives the removal of this one: its mode is not this removal's to change.
    if (S_ISREG(before.st_mode) && before.st_nlink == 1)
        grantOwnerReadWrite(entry.get(), before.st_mode);
    if (::unlinkat(folder, name, 0) != 0)
        return errno == ENOENT ? ERemoval::Gone : ERemoval::Failed;
    if (S_ISLNK(before.st_mode))
        return ERemoval::RemovedLink;
    // Whether the file is gone is asked of the file after the removal, so that a name given to it meanwhile counts.
    struct stat after
    {
    };
    nlink_t const left
        = internal::statFresh(entry.get(), std::string(), 0, after) == 0 ? after.st_nlink : before.st_nlink - 1;
    return left > 0 ? ERemoval::RemovedName : ERemoval::RemovedFile;
}

// What a refused walk to the input's folder means for the input: the walk's own refusals (the shared-folder rule, a
// start folder that cannot be judged) keep it; a folder of the path that is missing now means that the input is gone
// from its name; any other failure of the file system is a failed removal.
ERemoval walkRefusal(nimbral::gen::Result const& refused)
{
    using nimbral::gen::errnoResult;
    if (refused == errnoResult(ENOENT) || refused == errnoResult(ENOTDIR))
        return ERemoval::Gone;
    return refused.category == errnoResult(0).category ? ERemoval::Failed : ERemoval::KeptPathRefused;
}

} // namespace

QString urlText(QString const& text, QString const& url)
{
    return QStringLiteral("<html><head/><body><p><a href=\"") + url
        + QStringLiteral("\"><span style=\"text-decoration: underline; color:#0000ff;\">") + text
        + QStringLiteral("</span></a></p></body></html>");
}

bool forceRemoveFile(QString const& path, ERemoval* removal)
{
    QString judged;
    ERemoval const outcome = removeEntryAt(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, nullptr, judged);
    if (removal != nullptr)
        *removal = outcome;
    return outcome != ERemoval::Failed;
}

namespace {

// Whether the output found now is another file (by device and inode) than the one recorded, but like it in all that
// its contents and permissions show: size, time of modification, mode, owner, group and contents mark. Its link count
// and change time are not asked: a file system that numbers a file anew under each of its names also takes away the
// job's own name of it that it kept hidden until the job's close, which moves them.
bool alikeButItsNumber(SOutputLook const& now, SOutputLook const& written)
{
    return now.state.id != written.state.id && now.state.stamp == written.state.stamp
        && now.state.mode == written.state.mode && now.state.owner == written.state.owner
        && now.state.group == written.state.group && now.contentsMark == written.contentsMark;
}

// removeReadInput, with what must still hold at the deletion after an encryption (output), where given.
SInputRemoval removeInput(QString const& path, SInputRead const& read, SOutputHold const* output)
{
    SInputRemoval removal{ERemoval::Failed, path};
    // The last link is not followed: a link at the input's name is removed as a link.
    internal::SOutputEnd end;
    nimbral::gen::Result const walked
        = internal::walkOutputPath(QFile::encodeName(path).toStdString(), false, end, internal::EWalkFor::Comparing);
    if (walked.isSet())
        removal.outcome = walkRefusal(walked);
    else if (!end.missing.empty() || !end.exists)
        removal.outcome = ERemoval::Gone;
    else
        removal.outcome = removeEntryAt(end.folder.get(), end.name.c_str(), &read, output, removal.file);
    return removal;
}

// outputNow, with the lease taken on the output before it is looked at and held by the caller (lease).
EOutputNow lookAtOutput(QString const& path, SOutputWritten const& written, internal::CReadLease& lease)
{
    // The links on the way and at the end are followed as the job's own walk followed them to the file it wrote.
    internal::SOutputEnd end;
    if (internal::walkOutputPath(QFile::encodeName(path).toStdString(), true, end, internal::EWalkFor::Comparing)
            .isSet()
        || !end.missing.empty() || !end.exists)
        return EOutputNow::Changed;
    // Opened once, so that what is leased, compared and asked for writers is one file.
    nimbral::io::CUniqueFd const entry(::openat(end.folder.get(), end.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry)
        return EOutputNow::Changed;
    internal::CReadLease::ETaken const taken = lease.take(entry.get());
    SOutputLook now;
    if (!internal::regularFileOf(entry.get(), now))
        return EOutputNow::Changed;
    if (now != written)
        return alikeButItsNumber(now, written) ? EOutputNow::OtherFile : EOutputNow::Changed;
    EOutputNow const heard = outputAfter(heardBy(written.watch));
    if (heard != EOutputNow::AsWritten)
        return heard;
    return taken == internal::CReadLease::ETaken::HeldByWriter ? EOutputNow::HeldForWriting : EOutputNow::AsWritten;
}

} // namespace

SInputRemoval removeReadInput(QString const& path, SInputRead const& read)
{
    return removeInput(path, read, nullptr);
}

EOutputNow outputNow(QString const& path, SOutputWritten const& written)
{
    internal::CReadLease lease;
    return lookAtOutput(path, written, lease);
}

SInputRemoval removeEncryptedInput(QString const& input, QString const& output, SInputRead const* read,
    SOutputWritten const* written, SRemovalHooks const* hooks)
{
    if (written == nullptr)
        return {ERemoval::KeptOutputChanged, input};
    // Held from before the look at the output until the input is gone.
    SOutputHold hold;
    hold.watch = written->watch;
    hold.hooks = hooks;
    if (std::optional<ERemoval> const kept = keptForOutput(lookAtOutput(output, *written, hold.lease)))
        return {*kept, input};
    if (read == nullptr)
        return {ERemoval::KeptChanged, input};
    return removeInput(input, *read, &hold);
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
    if (internal::walkOutputPath(path.toStdString(), true, end, internal::EWalkFor::Looking).isSet())
        return false;
    internal::CMadeFolders folders;
    if (folders.makeFor(end).isSet())
        return false;
    folders.keep();
    return true;
}

} // namespace thisapp
