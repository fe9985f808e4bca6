#pragma once

#include "thisapp/InputRead.h"

#include <QString>

#include <string>

// File-system helpers shared by the main window and its dialogs. They report failure only by their results.
namespace thisapp {

// The HTML of a clickable, underlined blue link; neither argument is escaped, so callers pass fixed texts only.
QString urlText(QString const& text, QString const& url);
// What forceRemoveFile removed.
enum class ERemoved
{
    // Nothing: no entry was there, or none could be removed.
    Nothing,
    // The only name of a file (or of another entry that is not a link): the file is gone.
    File,
    // A symbolic link: the file it names stays as it is, its permissions included.
    Link,
    // One name of a file that has others (hard links): the file stays under its other names, its contents and its
    // permissions as they were.
    Name,
};

// Removes a file even when it is read-only; true when it does not exist. The entry at path is opened once without
// following a link, and what is judged and changed is that entry's own file: a symbolic link is removed as a link,
// and a regular file whose only name this is gets read and write permission for its owner first (a failed change
// alone is no failure), while a file that outlives the removal under other names keeps its mode.
// removed, if given: what went.
bool forceRemoveFile(QString const& path, ERemoved* removed = nullptr);
// What removeReadInput did with the input of an encryption.
enum class EInputRemoval
{
    // The input's only name, and so the file: gone.
    RemovedFile,
    // A symbolic link at the input's name: gone, the file it names kept as it is.
    RemovedLink,
    // One name of a file that has others (hard links): gone, the file kept under its other names.
    RemovedName,
    // Nothing stands at the input's name any more (moved or deleted by someone else): nothing was removed.
    Gone,
    // Kept: what stands at the input's name is not the file the job read, or not as the job read it (replaced,
    // written to or appended to since the job opened it), so its present contents are in no output.
    KeptChanged,
    // Kept: the path to the input passes through another user's folder, file or link in a shared folder (the rule
    // that output paths are walked by, walkOutputPath in OutputPath.h): such a folder or link could lead the removal
    // to a file elsewhere. The input itself is judged as any entry on the way: another user's file in a shared folder
    // is theirs to delete.
    KeptPathRefused,
    // The removal failed (a folder that may not be written or searched, ...).
    Failed,
};

// Removes the input of an encryption once it has ended, but only the file the job read, unchanged since it read it
// (read, the job's own record of it). The input's folder is reached by the walk output paths take (one walk, the
// shared-folder rule applied to every entry on the way), and the entry is looked at and removed relative to that
// folder's descriptor, so a folder of the path swapped for a link meanwhile cannot take the removal elsewhere. The
// last name is handled as forceRemoveFile handles it: a link there is removed as a link while it still leads to the
// file read, and a file whose only name this is gets read and write permission for its owner first.
// forceRemoveFile, by contrast, removes whatever stands at a path: for files this program made itself.
EInputRemoval removeReadInput(QString const& path, SInputRead const& read);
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
