#include "thisapp/InPlaceMarks.h"

#include <cerrno>
#include <unistd.h>

namespace thisapp::internal {

CInPlaceMarks::CInPlaceMarks(int folder, SFileId const& file)
    : m_folder(folder)
    , m_file(file)
{ }

// What the backup copy holds, for every later look: the file it was made of, the digest of what it holds, and the
// digest of the file's last whole contents, as far as the file's mark counts (found.trusted). Where the file was
// incomplete before the write (found.incomplete), its last whole contents are the ones that mark names, and the file
// keeps the mark, unless it holds them again (a job killed before it overwrote a byte, contents copied back while
// their copy stays). Otherwise it is whole, and what it holds now is its last whole contents; a "rewriting" mark whose
// copies are all gone is not carried on (the user put the contents back, or chose to do without them). Best effort:
// where the file system keeps no user attributes, the copy is told without it.
void CInPlaceMarks::recordOrigin(int file, SFoundContents const& found, SMadeCopy const& copy)
{
    m_hadContents = readMark(file, kContentsMark, m_contentsFound);
    m_rewriting = found.incomplete ? found.trusted : rewritingMark(file, copy.digest, m_folder);
    std::string const wholeDigest = found.incomplete ? found.trusted.digest : copy.digest;
    (void)setMark(copy.fd, kBackupOriginMark, SBackupOrigin{m_file, copy.digest, wholeDigest, copy.stamp, {}}.text());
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
