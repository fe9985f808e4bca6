#pragma once

#include "thisapp/ContentsMarks.h"
#include "thisapp/FileIdentity.h"

#include <functional>
#include <string>

namespace thisapp::internal {

// The file's contents mark as a write found it, where it counts, and whether it says that the file is incomplete: a
// job killed while it wrote the file left it so, and that job's copies stand (or cannot be reached).
struct SFoundContents
{
    SContentsMark trusted;
    bool incomplete = false;
};

// The backup copy as the write made it, complete: open as fd, the digest of what it holds, and its stamp.
struct SMadeCopy
{
    int fd = -1;
    std::string digest;
    SFileStamp stamp;
};

// The marks a write in place sets (ContentsMarks.h), and the order in which it sets and flushes them: every word a
// later look says of the file and its backup copies rests on that order, a crash at any moment included. The file is
// passed to each call (the file written in place, open for reading and writing); the write calls, in turn:
//   1. recordOrigin, once the backup copy holds the old contents and before the copy is flushed: the copy's origin
//      mark, and the file's contents mark as the write found it, kept to put back;
//   2. markRewriting, before the first byte of the file is overwritten: "rewriting", on the disk;
//   3. markWhole, only once the new contents are on the disk: "whole", flushed.
// Where the write fails after 2, its put-back calls markRewritingAgain before it writes, and restoreFoundMark only
// once the old contents are on the disk again.
class CInPlaceMarks
{
public:
    // folder: the folder of the file's name that the write goes through; file: the identity of the file written.
    CInPlaceMarks(int folder, SFileId const& file);

    // Gives the backup copy, complete but not yet flushed, its origin mark: the file it was made of, the copy as
    // made (its digest, that of what it holds, and its stamp) and the digest of the file's last whole contents; and
    // keeps the file's contents mark as found, and the "rewriting" mark to come. found: the file's contents mark
    // where it counts (trustedContents, ContentsMarks.h), and the write's judgement of whether that mark says the
    // file was incomplete before the write.
    void recordOrigin(int file, SFoundContents const& found, SMadeCopy const& copy);
    // Sets "rewriting" and flushes it. 0, or the flush's errno, the mark then put back as it was found.
    int markRewriting(int file);
    // Sets "whole" and flushes it. faultBeforeFlush, asked between the two, fails the flush with the errno it gives
    // (0: none). 0 or an errno.
    int markWhole(int file, std::function<int()> const& faultBeforeFlush);
    // Sets "rewriting" again and flushes it, best effort: a put-back is about to write over the file.
    void markRewritingAgain(int file);
    // Puts the contents mark back as the write found it and flushes it, best effort: the old contents are back in
    // the file, on the disk.
    void restoreFoundMark(int file);

private:
    int const m_folder;
    SFileId const m_file;
    // The file's contents mark as this write found it, and the "rewriting" mark it carries while the file may differ
    // from its last whole contents.
    bool m_hadContents = false;
    std::string m_contentsFound;
    SContentsMark m_rewriting;
};

} // namespace thisapp::internal
