#pragma once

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
