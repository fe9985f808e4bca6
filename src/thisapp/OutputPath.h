#pragma once

#include "err/Result.h"
#include "io/UniqueFd.h"
#include "thisapp/FileIdentity.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

// The one walk from an output path to the folder that holds the output, shared by the job check and the job output,
// so both judge an output path the same way and the output is opened where the walk ended.
namespace thisapp::internal {

// Where an output path leads: the folder that holds the output, opened by descriptor, the output's name in it and
// what stands there.
struct SOutputEnd
{
    // The deepest folder on the way that exists, opened with O_PATH: it needs no read permission, so a folder that
    // may be written and searched but not listed holds an output too. The output's folder once missing is empty.
    nimbral::io::CUniqueFd folder;
    // The folders still to be made below folder, outermost first, before the output has a folder.
    std::vector<std::string> missing;
    // The output's name in its folder.
    std::string name;
    // Whether something stands at name (only known where no folder is missing), and what: a link itself where the
    // walk was asked not to follow the last one.
    bool exists = false;
    struct stat entry
    {
    };
    // A pipe, terminal or device that a link of the kernel's (/dev/stdout, /dev/fd/N, /proc/PID/fd/N) stands for,
    // opened for writing through that link as a shell redirect opens it: the output is written to it directly.
    nimbral::io::CUniqueFd opened;
    // The other user (not root) whose link the walk followed, if any: what stands at the output's name, or the folder
    // that takes a new output, must be theirs (judgeReachedThroughLink).
    std::optional<uid_t> linkOwner;
};

// What a walk of a path is for.
enum class EWalkFor
{
    // Writing an output there: a pipe, terminal or device that a kernel link stands for is opened for writing.
    Writing,
    // Only looking at what stands there and beside it: nothing at all is opened for writing (end.opened stays empty).
    Looking,
    // Looking, for a caller that compares what stands there with a file it knows by identity and state (a job's
    // input or output, to remove the input) and acts only where they agree: another user's link outside a shared
    // folder (their own folder, a team folder without the sticky bit) binds nothing to that user's own there
    // (judgeReachedThroughLink), since no other file passes the comparison. The shared-folder rule, and the binding
    // of a link that stands in a shared folder, apply as ever.
    Comparing,
};

// Walks path from the root, each component opened from the folder before it (openat with O_PATH and O_NOFOLLOW), so
// that what is judged is what is used: links are read and followed here, folder links on the way included, and the
// walk ends at the file the last link names, which may not exist yet (a dangling link names the file to make).
// followLastLink false: a link at the end is where the walk stops. Missing folders are left to make only for the
// plain names of path: a folder named by a link's text must exist ({3, ENOTDIR} otherwise, as for a dangling link
// where a folder is needed), so a link never decides where new folders are made.
//
// A relative path is walked from the root too: the start folder's own path comes first, and the folder it leads to
// must be the start folder. Otherwise a start folder inside another user's folder would never be judged. The start
// folder's path may be of any length: where it is longer than the system's own answers go (a page), it is found by
// going up from the start folder by descriptor. Where the start folder has no path from the root (it was deleted, or
// lies outside this process's root), the path is refused with codes::OutputStartUnknown.
//
// The links of the kernel's /proc (/dev/stdout, /dev/fd/N and /proc/self/fd/N lead there) stand for open files, and
// their text ("pipe:[123]", "/a/file (deleted)") is no path: they are opened through the kernel. A folder reached so
// (/proc/self/cwd, /dev/fd/N of an open folder) is judged from the root down by its path as the start folder is (found
// by going up from it where the link's text is too long for the kernel to give), codes::OutputStartUnknown where it
// has none. At the end, a pipe, terminal or device is opened for writing (end.opened), {5,211} when it is a pipe that
// no program reads; a file is {5,218}: written through such a link, a failed job could not leave its old contents.
//
// The system's own guard for shared folders (the protected_symlinks, protected_regular and protected_fifos switches,
// which may be off) never sees these links, so the shared-folder rule (judgeSharedFolderEntry) is applied to every
// entry on the way, folders included: each component, each link, the entry at the end, and the folder a ".." leads
// to (judged in its own parent). Otherwise another user could plant a link there that sends the output into a file
// of this user's or a folder of theirs, or a folder, file or FIFO that receives the output.
//
// A link that another user made, wherever it stands (a team folder, a shared one, the middle of the path), takes the
// job only to what is that user's own: their file, or their folder for a new output. Otherwise a member of a team
// folder (group-writable, not sticky, which the shared-folder rule leaves open on purpose) could send a teammate's or
// root's output into a file of a third user's, or of root's, with a link at the output's name; {5,219}, as the
// shared-folder rule refuses. Links of this process's user and of root are followed anywhere, and so are those no
// user of this system made: the kernel's links on /proc, and links made outside this process's user namespace (such
// as /dev/stdout in a sandbox), whose owner it cannot see (ownerOutsideNamespace).
//
// {5,217} when the path (or the last link's text) ends in "/" and names no file, {3, ELOOP} for links that lead in
// a circle (or further than the system follows), {3, ENOTDIR} when a file or a dangling folder link stands where a
// folder is needed, {3, errno} for a folder that may not be searched or that vanished on the way.
//
// purpose: what the caller does with where the walk ends (EWalkFor).
nimbral::gen::Result walkOutputPath(
    std::string const& path, bool followLastLink, SOutputEnd& end, EWalkFor purpose = EWalkFor::Writing);

// The shared-folder rule for one entry of folder, of any kind (file, FIFO, link, folder, device). A folder is shared
// where other users may put entries in it: everyone may write it, sticky or not (/tmp, a 0777 folder), or it is
// sticky and its group may write it. There an entry owned by neither this process's user, nor the folder's owner,
// nor root is {5,219} (codes::OutputThroughOthersEntry). Root's entries are trusted as the folder owner's are: no
// other user can make one, and root may read this user's files anyway. So the user's own folders, a drop box of
// root's, a group folder without the sticky bit (whose members write each other's files on purpose) and the folders
// a job makes pass. A folder owner this process cannot see (ownerOutsideNamespace: root's /tmp seen from a sandbox)
// vouches for no entry: every other user outside the namespace shows as that owner too.
nimbral::gen::Result judgeSharedFolderEntry(int folder, struct stat const& entry);

// What a link of another user's (SOutputEnd::linkOwner) may lead to: only what is that user's own. reached: what
// stands at the output's name, or the folder that takes a new output. {5,219} (codes::OutputThroughOthersEntry)
// otherwise; {} where the walk followed no other user's link. Nothing is the own of an owner this process cannot see
// (ownerOutsideNamespace).
nimbral::gen::Result judgeReachedThroughLink(std::optional<uid_t> const& linkOwner, struct stat const& reached);

// What the kernel says the path of the file or folder held by fd is (its link on /proc): only a path from the root
// counts. The kernel gives none for a path longer than a page (ENAMETOOLONG), nor where /proc is missing.
bool kernelPath(int fd, std::string& path);

// The path from the root of the folder held by fd (opened in any way, O_PATH included), of any length: the kernel's
// own answer (the folder's link on /proc) where it has one, which it gives up to a page. For a deeper folder, found
// by going up through ".." by descriptor until the kernel gives the path of a folder above, and looking through each
// folder below that one for the entry that leads to the next (a mount point's included). False where such a folder
// cannot be listed, or no longer lists the one below (deleted). Where /proc is missing, every folder up to the root
// is looked through. The path of a folder deleted since is not checked here ("/a/b (deleted)"): a walk along it
// finds out.
bool pathThroughParents(int fd, std::string& path);

// Makes and drops a new file in folder, as a job would make its output there (openSideFile), a named one removed at
// once. 0, or the errno of the refusal: EACCES, EROFS ...
int tryMakeFile(int folder, std::string const& name);

// The folders made for an output (createDirForFile, FileHelpers.h). They are removed again (innermost first, and only
// while empty) unless they are kept, so a making that fails halfway leaves no folder behind; but only while the folder
// at the name is still the one made, never one that another process put in its place.
class CMadeFolders
{
public:
    CMadeFolders() = default;
    ~CMadeFolders();
    CMadeFolders(CMadeFolders const&) = delete;
    CMadeFolders& operator=(CMadeFolders const&) = delete;

    // Makes the folders end misses, outermost first, each in the one before it by descriptor (mkdirat), with the
    // permissions the process's creation mask allows; end's folder is then the output's. Each new folder is opened
    // at once and used by that descriptor alone. It counts as made here only where the folder opened belongs
    // to this process's user: another user may swap the new, empty folder for one of theirs before it is opened
    // (where the folder above lets them), and such a folder is judged by the shared-folder rule as any folder
    // another process made meanwhile ({5,219} in a shared folder). Each new folder's parent is flushed to the disk,
    // so the new entry survives a power cut. {3, errno} of the step that failed; the folders made until then are
    // recorded all the same, and so is one just made that cannot be opened (looked at by its name instead, and
    // counted as made where it is a folder of this user's).
    nimbral::gen::Result makeFor(SOutputEnd& end);

    // The output is to be put there: the folders stay.
    void keep();

private:
    struct SMade
    {
        nimbral::io::CUniqueFd parent;
        std::string name;
        // The folder made, as opened (or looked at by name) right after it was made.
        SFileId id;
    };
    std::vector<SMade> m_made;
};

} // namespace thisapp::internal
