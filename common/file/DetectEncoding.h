#pragma once

#include "err/Result.h"
#include "io/ByteOrderMark.h"

#include <string>

namespace nimbral::file {

// encoding = the code of the byte-order mark the file starts with (nimbral::io::encoding), 0 without one.
// {5,40} empty path, {5,41} missing or not a file, {5,42} cannot be opened.
gen::Result detectEncoding(std::string const& path, int& encoding);

namespace internal {
// The readers' file test: stat succeeds and the file-type bits share a bit with 0xA000
// (a regular file passes; a folder or a pipe does not).
bool passesFileTest(std::string const& path);
} // namespace internal

} // namespace nimbral::file
