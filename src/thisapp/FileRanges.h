#pragma once

#include <cstddef>
#include <functional>
#include <sys/types.h>
#include <vector>

// Stretches of a file's bytes, and the plain reads and writes a job makes over them: where a file holds data and
// where holes, and copying or clearing a stretch at the same offsets. Every call uses pread and pwrite, so the file
// offset is left alone.
namespace thisapp::internal {

// A stretch of a file's bytes, [begin, end).
struct SByteRange
{
    off_t begin = 0;
    off_t end = 0;
};

// The stretches of fd's first size bytes that hold data, in order; the rest are holes. All of them where the file
// system cannot tell holes. 0 or an errno.
int dataRanges(int fd, off_t size, std::vector<SByteRange>& ranges);

// The holes between ranges within [0, size).
std::vector<SByteRange> holesBetween(std::vector<SByteRange> const& ranges, off_t size);

// How many bytes ranges hold together.
off_t bytesIn(std::vector<SByteRange> const& ranges);

// Writes count bytes at offset, as many writes as it takes (a write a signal cut short is made again). 0 or an errno
// (EIO where a write takes nothing).
int writeAll(int fd, char const* bytes, std::size_t count, off_t offset);

// Reads range of from into buffer, a buffer at a time (a read a signal cut short is made again); eachBlock hears the
// offset and length of each block read, which buffer then holds, and ends the read with what it gives unless that is
// 0. 0, an errno (EIO where from ends early) or what eachBlock gave.
int readRange(int from, SByteRange range, std::vector<char>& buffer,
    std::function<int(off_t offset, std::size_t bytes)> const& eachBlock);

// Copies range of from to the same offsets of to, a buffer at a time (readRange); afterBlock hears each block's length
// and ends the copy with what it gives unless that is 0. 0, an errno (EIO where from ends early) or what afterBlock
// gave.
int copyRange(
    int from, int to, SByteRange range, std::vector<char>& buffer, std::function<int(off_t bytes)> const& afterBlock);

// Makes range of fd read as zeros: a hole where the file system can punch one, zeros written where it cannot (buffer
// is overwritten with them). 0 or an errno (EIO where a write takes nothing, as every write from an empty buffer
// would).
int clearRange(int fd, SByteRange range, std::vector<char>& buffer);

} // namespace thisapp::internal
