#pragma once

#include "thisapp/FileIdentity.h"
#include "thisapp/FileStamp.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>

// What a job records in extended attributes of the user namespace, so that any later look can tell a backup copy
// by what it holds, whatever name the file it was made of was written through. Every word a look says of a copy
// rests on SHA-256 digests (ContentsDigest.h) that the marks carry; a look reads no contents.
// - on a file written in place, its contents mark (kContentsMark), with the digest D of the file's last whole
//   contents: "rewriting" from before the first byte a job overwrites until its new contents are on the disk (a job
//   killed meanwhile leaves it: the file is incomplete, and a copy that holds D is the way back); "whole" once they
//   are, D then being what the job wrote over on purpose. Either names the folder the job made its copy in, by
//   identity and by the path it had then, so that a look through another name of the file, in another folder, finds
//   the copies there; and the file it was written on (device and inode), so that a mark copied to another file
//   (cp -a, rsync -X, tar --xattrs) says nothing there.
// - on each backup copy, its origin (kBackupOriginMark): the device and inode of the file it was made of, the digest
//   of what it holds, the D of that file when the copy was made (another than its own where the file was
//   incomplete then), and the copy's size and modification time then (SFileStamp, FileStamp.h), so that a copy changed
//   since is not taken for what its digest says.
// Anyone who may write a file may set its marks too. A copy's origin is on a file of the job's user's, readable and
// writable by that user alone; a file's contents mark counts only where nobody but this process's user could have set
// it (trustedContents): otherwise whether the file is incomplete cannot be told, and the copies beside it are told as
// where the file system keeps no such attributes (README).
namespace thisapp::internal {

constexpr char kContentsMark[] = "user.quorvane.contents";
constexpr char kBackupOriginMark[] = "user.quorvane.backup-of";

// A contents mark, as a job writes it and a look reads it.
struct SContentsMark
{
    enum class EState
    {
        // No mark, one that cannot be read (an earlier version's among them), or one that does not count
        // (trustedContents).
        None,
        Whole,
        Rewriting,
    };

    EState state = EState::None;
    // The digest of the file's last whole contents (isDigestText).
    std::string digest;
    // The file the mark was written on.
    SFileId file;
    // The folder the job that set the mark made its backup copy in, and its absolute path then (empty where it had
    // none, or one too long to be kept in the file's attributes).
    SFileId copyFolder;
    std::string copyFolderPath;

    std::string text() const;
    // The one reader of the stored text: true only for a text that text() gives back exactly (no blanks, signs,
    // leading zeros or anything after it); false for any other, marks of this program's earlier versions included.
    static bool parse(std::string const& text, SContentsMark& mark);
};

// The mark a job sets on the file open as fd before it overwrites it: being written over, the file's last whole
// contents having the digest digest, its backup copy made in folder (a descriptor, which may be opened with O_PATH).
// State None where either cannot be examined.
SContentsMark rewritingMark(int fd, std::string const& digest, int folder);

// The contents mark of the file open as fd, info being what fstat says of it, where it counts: a mark this program
// writes, written on this very file, which nobody but this process's user (and root) could have set, the file being a
// regular file of this user's that no one else may write, by its group or other bits or by an access list. None
// otherwise.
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
// not be examined, or a new file holds contents no copy was made of); where neither can be done (a file system
// without user attributes) the file carries none.
void setContentsMark(int fd, std::string const& contents);

// What a backup copy records of where it came from.
struct SBackupOrigin
{
    SFileId file;
    // The digest of what the copy holds, and the digest of the file's last whole contents when the copy was made:
    // the same where the file was whole then. Both empty in a copy an earlier version made, which records neither.
    std::string digest;
    std::string wholeDigest;
    // The copy as the job left it, where the digests are recorded. A copy whose own stamp differs was changed since
    // (edited by hand, say): its digest no longer tells what it holds.
    SFileStamp stamp;
    // In a copy an earlier version made: what followed the file's identity, kept as it was. Before digests, a token
    // of 16 hexadecimal digits, a space and that file's mark then; later, the two digests without the size and time.
    std::string olderFormatText;

    bool knowsContents() const { return !digest.empty(); }
    // Made of the file while a job that did not finish had left it incomplete: not its last whole contents.
    bool ofIncomplete() const { return knowsContents() && digest != wholeDigest; }
    // The copy, info being what fstat says of it now, is as the job left it. Where no digest is recorded, nothing
    // is known of it to have changed.
    bool unchangedIn(struct stat const& info) const { return !knowsContents() || SFileStamp::of(info) == stamp; }

    std::string text() const;
    // True only for a text that text() gives back exactly, as for SContentsMark::parse; an earlier version's text
    // (the file's identity, then a token of 16 hexadecimal digits and anything after it, or the two digests alone
    // without the copy's size and time) is taken with neither digest.
    static bool parse(std::string const& text, SBackupOrigin& origin);
};

} // namespace thisapp::internal
