#pragma once

#include "thisapp/FileIdentity.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

// What a job records in extended attributes of the user namespace, so that any later look can tell a backup copy
// that is still worth copying back from one that is not, whatever name the file it was made of was written through:
// - on a file written in place or whole, its contents mark (kContentsMark): "whole" once a job has written it whole,
//   with a new token each time; "rewriting" while a job overwrites it, with the token of the backup copy that holds
//   the contents from before and the identity of the folder that copy lies in, and that folder's path then: a look
//   through another name finds the copy by its token there, only where the path still leads to that very folder. A
//   job killed meanwhile leaves the second: the file is incomplete, as long as that copy stands (it is gone once the
//   user copied it back and deleted it). Either names the file it
//   was written on (device and inode), so that a mark copied to another file (cp -a, rsync -X, tar --xattrs) says
//   nothing there. Each mark a job writes on a file also carries a number greater than that of the file's mark before
//   it and no smaller than the clock (a file without one counts as 0): numbers only grow, so that a mark is known to
//   be later than a copy only where its number is greater than the one the copy saw, and a job that writes the file
//   whole after a snapshot was put back with its attributes (cp -a, rsync -X), which brings back a smaller number,
//   still gives a greater one than any copy made before.
// - on each backup copy, its origin (kBackupOriginMark): the device and inode of the file it was made of, its own
//   token, and that file's contents mark when the copy was made.
// Anyone who may write a file may set its marks too. A copy's origin is on a file of the job's user's, readable and
// writable by that user alone; a file's contents mark counts only where nobody but this process's user could have set
// it (trustedContents): otherwise whether the file is incomplete, or was written whole since a copy was made, cannot
// be told, and the copies beside it are told as where the file system keeps no such attributes (README).
namespace thisapp::internal {

constexpr char kContentsMark[] = "user.quorvane.contents";
constexpr char kBackupOriginMark[] = "user.quorvane.backup-of";

// A random token of 16 hexadecimal digits, drawn from the system at each call (fillFromSystem, SystemRandomLinux.h).
// 0, or the errno where the system gives none.
int newToken(std::string& token);

// A contents mark, as a job writes it and a look reads it.
struct SContentsMark
{
    enum class EState
    {
        // No mark, one that cannot be read, or one that does not count (trustedContents).
        None,
        Whole,
        Rewriting,
    };

    EState state = EState::None;
    std::string token;
    // Greater than the number of the mark the file carried before this one, and no smaller than the clock when it
    // was written (nanoseconds since the epoch).
    std::uint64_t sequence = 0;
    // The file the mark was written on.
    SFileId file;
    // Rewriting only: the folder the backup copy that holds the contents from before lies in, and its absolute path
    // when the mark was written (empty in marks of this program's earlier versions, or where it had none or one too
    // long to be kept in the file's attributes).
    SFileId copyFolder;
    std::string copyFolderPath;

    std::string text() const;
    // The one reader of the stored text: true only for a text that text() gives back exactly (no blanks, signs,
    // leading zeros or anything after it); false for any other, marks of this program's earlier versions included.
    static bool parse(std::string const& text, SContentsMark& mark);
};

// The contents marks, for the file open as fd: written whole under token; or being written over, the contents from
// before kept in the backup copy of that token in folder (a descriptor, which may be opened with O_PATH). Each is
// numbered above the mark that counts on the file now (trustedContents) and no lower than the clock. A mark whose
// file cannot be examined is empty.
std::string wholeContents(int fd, std::string const& token);
std::string rewritingContents(int fd, std::string const& token, int folder);

// Whether nobody but this process's user (and root) could have set the marks of a file, info being what fstat says
// of it: a regular file of this user's that no one else may write, by its group or other bits or by an access list.
bool onlyThisUserWrites(struct stat const& info);

// The contents mark of the file open as fd, info being what fstat says of it, where it counts: a mark this program
// writes, written on this very file, which nobody but this user could have set (onlyThisUserWrites). None otherwise.
SContentsMark trustedContents(int fd, struct stat const& info);

// The value of the attribute name of fd's file (fd may be opened with O_PATH); false where it has none or it cannot
// be read.
bool readMark(int fd, char const* name, std::string& value);

// Sets the attribute name of fd's file to value. 0 or the errno (ENOTSUP where the file system keeps none).
int setMark(int fd, char const* name, std::string const& value);

// Puts the attribute name of fd's file back as it was: value where it had, none where it had not.
int restoreMark(int fd, char const* name, bool had, std::string const& value);

// Gives fd's file the contents mark contents. Best effort: a mark that cannot be set is taken off rather than left
// saying something no longer true (one copied from an older file, say), and so is one that is empty (the file could
// not be examined); where neither can be done (a file system without user attributes) the file carries none.
void setContentsMark(int fd, std::string const& contents);

// Gives fd's file the mark of a file written whole, with a new token (setContentsMark); where no token can be drawn,
// the mark is taken off.
void setWholeContentsMark(int fd);

// What a backup copy records of where it came from.
struct SBackupOrigin
{
    SFileId file;
    std::string token;
    // The file's contents mark when the copy was made; empty where it had none. A "rewriting" one only where the job
    // that made the copy knew the file to be incomplete, with the copy of its contents from before beside it.
    std::string before;

    std::string text() const;
    // True only for a text that text() gives back exactly, as for SContentsMark::parse.
    static bool parse(std::string const& text, SBackupOrigin& origin);
};

} // namespace thisapp::internal
