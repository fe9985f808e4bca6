#pragma once

#include <QString>

#include <functional>
#include <string>

// File-system helpers shared by the main window and its dialogs. They report failure only by their results.
namespace thisapp {

struct SInputRead;
struct SOutputWritten;

// The HTML of a clickable, underlined blue link; neither argument is escaped, so callers pass fixed texts only.
QString urlText(QString const& text, QString const& url);
// What a removal did. forceRemoveFile ends in one of the first five.
enum class ERemoval
{
    // The only name of a file (or of another entry that is not a link): the file is gone.
    RemovedFile,
    // A symbolic link: gone, the file it names kept as it is, its permissions included.
    RemovedLink,
    // One name of a file that has others (hard links): gone, the file kept under its other names, its contents and
    // its permissions as they were.
    RemovedName,
    // Nothing stood at the name (moved or deleted by someone else): nothing was removed.
    Gone,
    // The removal failed (a folder that may not be written or searched, ...).
    Failed,
    // Kept: what stands at the input's name is not the file the job read, or its contents may not be the ones the job
    // read (replaced, moved, written to or appended to since the job opened it, or its change time moved where no
    // watch tells why), so the output may not hold them.
    KeptChanged,
    // Kept: only the file's mode, owner, group, names (hard links) or other attributes changed since the job opened
    // it; nothing tells of its contents.
    KeptAttributesChanged,
    // Kept: a program opened the input for writing since the job opened it and closed it again, with no write seen
    // (a write through a mapping shows only so), so the output may not hold what it holds now.
    KeptOpenedForWriting,
    // Kept: another program holds the input open for writing (or mapped shared and writable, or under a write lease),
    // and can still change it at any moment, through a mapping without an event or a time moved; or a program asked to
    // open it for writing between the removal's last look and its last checks before the deletion (CReadLease,
    // ReadLease.h).
    KeptHeldForWriting,
    // Kept: the output no longer stands at its path as the job left it (removed, replaced or changed since), so
    // nothing vouches that the input's contents are anywhere else.
    KeptOutputChanged,
    // Kept: the file at the output's path is like the one the job left there in all but its file number (device and
    // inode): another file put there (a copy that kept its size and times), or the same one that the file system
    // numbers anew under each of its names (FUSE file systems without use_ino). Nothing tells which, so nothing vouches
    // that it is the output the job wrote.
    KeptOutputOtherFile,
    // Kept: a program opened the output for writing since the job left it and closed it again, with no write seen,
    // so it may not hold what the job wrote.
    KeptOutputOpenedForWriting,
    // Kept: the output stands as the job left it, but another program holds it open for writing and can still change
    // it, or asked to open it for writing between the removal's last look and its last checks before the deletion.
    KeptOutputHeldForWriting,
    // Kept: the input or the output could not be watched (CFileWatch: the user's inotify instances all in use, say),
    // so a change made without moving any time could have gone unseen.
    KeptNotWatched,
    // Kept: the path to the input passes through another user's folder, file or link in a shared folder (the rule
    // that output paths are walked by, walkOutputPath in OutputPath.h): such a folder or link could lead the removal
    // to a file elsewhere. The input itself is judged as any entry on the way: another user's file in a shared folder
    // is theirs to delete.
    KeptPathRefused,
};

// Removes a file even when it is read-only; true when it does not exist. The entry at path is opened once without
// following a link, and what is judged and changed is that entry's own file: a symbolic link is removed as a link,
// and a regular file whose only name this is gets read and write permission for its owner first (a failed change
// alone is no failure), while a file that outlives the removal under other names keeps its mode.
// removal, if given: what it did (one of RemovedFile, RemovedLink, RemovedName, Gone, Failed).
bool forceRemoveFile(QString const& path, ERemoval* removal = nullptr);

// What the removal of an encryption's input did, and the file it judged: the input's path, or, for a link at the
// input's name that was removed, the path of the file that link led to (which stays).
struct SInputRemoval
{
    ERemoval outcome = ERemoval::Failed;
    QString file;
};

// Removes the input of an encryption once it has ended, but only the file the job read, unchanged since it read it
// (read, the job's own record of it: its state and its watch, InputRead.h), and only while no program holds it for
// writing (KeptChanged, KeptOpenedForWriting, KeptAttributesChanged, KeptHeldForWriting otherwise; where the kernel
// cannot be asked for writers, the record alone decides). From its look at the file until the deletion it holds a
// read lease on it, where one can be had (CReadLease, ReadLease.h). The input's folder is reached by the walk
// output paths take (one walk, the shared-folder rule applied to every entry on the way; another user's link outside
// such a folder binds nothing, as the comparison admits only the file read), and the entry is looked at and removed
// relative to that folder's descriptor, so a folder of the path swapped for a link meanwhile cannot take the removal
// elsewhere. The last name is handled as forceRemoveFile handles it: a link there is removed as a link while it still
// leads to the file read, and a file whose only name this is gets read and write permission for its owner first.
// forceRemoveFile, by contrast, removes whatever stands at a path: for files this program made itself.
SInputRemoval removeReadInput(QString const& path, SInputRead const& read);
// How the output of an encryption stands at its path now, against the job's own record of it (written): reached by
// the same walk, with the links on the way followed as the job followed them, the file there must be the same file
// with the same state and contents mark, and nothing done to it that the record's watch saw (AsWritten;
// OpenedForWriting where the watch heard only that a program opened it for writing); and even then a program may hold
// it for writing (HeldForWriting; where the kernel cannot be asked, the record alone decides). OtherFile: a regular
// file like the one recorded in its size, times of modification, mode, owner, group and contents mark, but with
// another file number (KeptOutputOtherFile); Changed: anything else.
enum class EOutputNow
{
    AsWritten,
    Changed,
    OtherFile,
    OpenedForWriting,
    HeldForWriting,
};
EOutputNow outputNow(QString const& path, SOutputWritten const& written);
// A moment the tests may act at during the removal after an encryption; the program passes none.
struct SRemovalHooks
{
    // Called once both files have had their last look, just before the removal's last checks and the deletion.
    std::function<void()> afterLastLook;
};
// The removal after an encryption: the input goes only while its output stands as the job left it, with no program
// holding it for writing (KeptOutputChanged, KeptOutputOtherFile, KeptOutputOpenedForWriting,
// KeptOutputHeldForWriting otherwise), and
// then as removeReadInput removes it, but only where both files were watched since the job opened them
// (KeptNotWatched). From before the look at each file until the input is gone, the removal holds a read lease on both
// (CReadLease, ReadLease.h): a program that opens either for writing meanwhile waits until the removal is done, and one
// that asked before the removal's last checks keeps the input (KeptHeldForWriting, KeptOutputHeldForWriting). Those
// checks end with the look at the input's name, and only the deletion follows them, with, for an input of one name
// that its owner may not both read and write, the removal's own mode change just before it (made earlier, it would
// be taken for a change of the input's attributes): what a program does to either file from then on is not seen, as
// with any deletion. Where no lease can be had, the looks alone decide. read or
// written null: the job did not tell it, and nothing vouches for that file (KeptChanged, KeptOutputChanged).
SInputRemoval removeEncryptedInput(QString const& input, QString const& output, SInputRead const* read,
    SOutputWritten const* written, SRemovalHooks const* hooks = nullptr);
// Whether two paths name one file: the same name, or another name of it ("./a", a symbolic or a hard link), known by
// device and inode. Names are compared exactly: where the file system tells case apart, "A.TXT" and "a.txt" are two
// files, and where it folds case, device and inode catch the one file behind both names. The job's own same-file test
// (checkJobFiles, JobDriver.h) is this one.
bool namesOneFile(std::string const& a, std::string const& b);
// False for an empty path; true for an existing file or folder.
bool existsFile(QString const& path);
// False for an empty path; true for an existing folder.
bool existsDir(QString const& path);
// Creates the folder with its missing parents; true when it exists afterwards.
bool createDir(QString const& path);
// Creates the missing folders that will hold the file, as a job makes its output's folders (walkOutputPath and
// CMadeFolders, OutputPath.h): every entry on the way judged by the shared-folder rule, no folder made where a link
// names it. The folders stay. True when the walk accepts the path and the file's folder exists afterwards; false where
// the walk refuses the path (an existing file or folder reached that way included) or a folder cannot be made.
bool createDirForFile(QString const& path);

} // namespace thisapp
