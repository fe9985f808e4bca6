#pragma once

#include "thisapp/FileIdentity.h"

#include <string>

// What a job records in extended attributes of the user namespace, so that any later look can tell a backup copy
// that is still worth copying back from one that is not, whatever name the file it was made of was written through:
// - on a file written in place or whole, its contents mark (kContentsMark): "whole <token>" once a job has written
//   it whole, a new token each time; "rewriting <token> <path>" while a job overwrites it, naming the backup copy that
//   holds the contents from before (its token and its whole path). A job killed meanwhile leaves the second: the file
//   is incomplete, as long as that copy stands (it is gone once the user copied it back and deleted it).
// - on each backup copy, its origin (kBackupOriginMark): the device and inode of the file it was made of, its own
//   token, and that file's contents mark when the copy was made.
// Where the file system keeps no such attributes, nothing is recorded and the copies are told by what lies beside the
// output alone (README).
namespace thisapp::internal {

constexpr char kContentsMark[] = "user.quorvane.contents";
constexpr char kBackupOriginMark[] = "user.quorvane.backup-of";

// A random token of 16 hexadecimal digits.
std::string newToken();

// The contents marks.
std::string wholeContents(std::string const& token);
std::string rewritingContents(std::string const& token, std::string const& backupPath);
bool isRewriting(std::string const& contents);

// Whether the backup copy that a "rewriting" mark names still stands at its path: a regular file of this process's
// user that records the same token, made of file. Otherwise a job that ended while overwriting file has been seen to
// (its copy copied back by hand and deleted, say), and the file is taken as complete.
bool earlierCopyStands(std::string const& contents, SFileId const& file);

// The value of the attribute name of fd's file (fd may be opened with O_PATH); false where it has none or it cannot
// be read.
bool readMark(int fd, char const* name, std::string& value);

// Sets the attribute name of fd's file to value. 0 or the errno (ENOTSUP where the file system keeps none).
int setMark(int fd, char const* name, std::string const& value);

// Puts the attribute name of fd's file back as it was: value where it had, none where it had not.
int restoreMark(int fd, char const* name, bool had, std::string const& value);

// Gives fd's file the contents mark contents. Best effort: a mark that cannot be set is taken off rather than left
// saying something no longer true (one copied from an older file, say); where neither can be done (a file system
// without user attributes) the file carries none.
void setContentsMark(int fd, std::string const& contents);

// What a backup copy records of where it came from.
struct SBackupOrigin
{
    SFileId file;
    std::string token;
    // The file's contents mark when the copy was made; empty where it had none.
    std::string before;

    std::string text() const;
    static bool parse(std::string const& text, SBackupOrigin& origin);
};

// What a backup copy holds, judged by its origin against the file now at the output's name.
enum class EBackupState
{
    // What the file held before a job that did not finish (or no file stands at the output's name).
    Restorable,
    // What another file held before a job that did not finish: the file now at the output's name is not the one the
    // copy was made of (that one was moved away, or another program replaced it), so copying it back over the output
    // would put it over other contents.
    OfAnotherFile,
    // The same, and the file is incomplete: the job was overwriting it when it ended.
    RestorableOfIncomplete,
    // A copy of a file that an earlier job had left incomplete: not what the file held before.
    CopyOfIncomplete,
    // The file has been written whole since the copy was made.
    Older,
};

// output: the identity of the regular file at the output's name, or null; contents: its contents mark ("" none).
EBackupState backupState(SBackupOrigin const& origin, SFileId const* output, std::string const& contents);

} // namespace thisapp::internal
