#include "thisapp/InPlaceMarks.h"

#include "thisapp/LeftBackups.h"

#include <cerrno>
#include <unistd.h>

namespace thisapp::internal {

CInPlaceMarks::CInPlaceMarks(int folder, SFileId const& file)
    : m_folder(folder)
    , m_file(file)
{ }

// What the backup copy holds, for every later look: the file it was made of, the digest of what it holds, and the
// digest of the file's last whole contents, as far as the file's mark counts (trustedContents). The file is
// incomplete where its "rewriting" mark's copies are found, beside this name or the other name that job wrote through
// (fileIncomplete, the judgement every look makes too), or cannot be reached; its last whole contents are then the ones
// that mark names, and the file keeps the mark, unless it holds them again (a job killed before it overwrote a byte,
// contents copied back while their copy stays). Otherwise it is whole, and what it holds now is its last whole
// contents. A "rewriting" mark whose copies are all gone is not carried on (the user put the contents back, or chose
// to do without them). Best effort: where the file system keeps no user attributes, the copy is told without it.
void CInPlaceMarks::recordOrigin(int file, struct stat const& old, int backup, std::string const& digest)
{
    m_hadContents = readMark(file, kContentsMark, m_contentsFound);
    SContentsMark const trusted = trustedContents(file, old);
    bool const incompleteBefore = fileIncomplete(m_folder, m_file, trusted) != EIncomplete::No;
    m_rewriting = incompleteBefore ? trusted : rewritingMark(file, digest, m_folder);
    std::string const wholeDigest = incompleteBefore ? trusted.digest : digest;
    // The copy is complete: its size and modification time are final, and tell a later look whether it was changed.
    struct stat copy
    {
    };
    SFileStamp const stamp = ::fstat(backup, &copy) == 0 ? SFileStamp::of(copy) : SFileStamp{};
    (void)setMark(backup, kBackupOriginMark, SBackupOrigin{m_file, digest, wholeDigest, stamp, {}}.text());
}

// The file is about to be written over: its mark says so, on the disk, before any byte is. Where that cannot be
// flushed, the mark goes back as it was (and the write gives back the room it reserved: nothing was overwritten).
int CInPlaceMarks::markRewriting(int file)
{
    setContentsMark(file, m_rewriting.text());
    if (::fsync(file) == 0)
        return 0;
    int const err = errno;
    (void)restoreMark(file, kContentsMark, m_hadContents, m_contentsFound);
    return err;
}

// The new contents are on the disk: the file is whole, over the last whole contents its "rewriting" mark named, which
// the copies holding them are known by from now on (older contents, LeftBackups.h). A mark that cannot be flushed
// fails the write, whose put-back then says "rewriting" again before it writes.
int CInPlaceMarks::markWhole(int file, std::function<int()> const& faultBeforeFlush)
{
    SContentsMark whole = m_rewriting;
    whole.state = SContentsMark::EState::Whole;
    setContentsMark(file, m_rewriting.state == SContentsMark::EState::None ? std::string() : whole.text());
    int const err = faultBeforeFlush();
    return err != 0 ? err : ::fsync(file) != 0 ? errno : 0;
}

// Said before the first byte of the put-back is written, so that a crash in it leaves a file that tells it is
// incomplete.
void CInPlaceMarks::markRewritingAgain(int file)
{
    setContentsMark(file, m_rewriting.text());
    (void)::fsync(file);
}

// Only once the old contents are on the disk, and before the copy goes: a mark still saying "rewriting" once it is
// gone tells nothing wrong.
void CInPlaceMarks::restoreFoundMark(int file)
{
    (void)restoreMark(file, kContentsMark, m_hadContents, m_contentsFound);
    (void)::fsync(file);
}

} // namespace thisapp::internal
