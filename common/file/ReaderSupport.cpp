/*
 * Shared guard steps of the text readers: open-time checks with byte-order mark detection, plus
 * the open-state check and rewind that begin each read.
 */
#include "file/ReaderSupport.h"

#include "file/DetectEncoding.h"
#include "file/FileCodes.h"
#include "io/ByteOrderMark.h"

namespace nimbral::file::internal {

gen::Result prepareReaderOpen(bool alreadyOpen, std::string const& path, int& markCode)
{
    if (alreadyOpen)
        return codes::AlreadyOpen;
    if (path.empty())
        return codes::EmptyFileName;
    if (!passesFileTest(path))
        return codes::NotAFile;
    markCode = io::encoding::None;
    // The result is not checked; detectEncoding resets markCode to None first, so a failed probe
    // still leaves 0.
    detectEncoding(path, markCode);
    return {};
}

bool startRead(ITextFileReader<char>& reader, gen::Result& lastError)
{
    lastError = {};
    if (!reader.isOpen()) {
        lastError = codes::NotOpen;
        return false;
    }
    return true;
}

bool startReadAll(ITextFileReader<char>& reader, gen::Result& lastError)
{
    if (!startRead(reader, lastError))
        return false;
    // The reason for a failed rewind, NotOpen or SeekFailed, stays in lastError for the caller.
    lastError = reader.rewind();
    return lastError.isOk();
}

} // namespace nimbral::file::internal
