#pragma once

#include "err/Result.h"
#include "file/TextFileReader.h"

#include <string>

// The steps the text file readers take alike before they touch their file.
namespace nimbral::file::internal {

// The checks before a reader opens path: {5,54} already open, {5,40} empty path, {5,41} missing or not a file.
// On success markCode receives the code of the file's byte-order mark (0 without one).
gen::Result prepareReaderOpen(bool alreadyOpen, std::string const& path, int& markCode);

// Starts a read: clears lastError; false, with {5,104} in lastError, when the reader is not open.
bool startRead(ITextFileReader<char>& reader, gen::Result& lastError);

// Starts reading the whole text: as startRead, then back to the first byte after the mark; false with the reason
// in lastError.
bool startReadAll(ITextFileReader<char>& reader, gen::Result& lastError);

} // namespace nimbral::file::internal
