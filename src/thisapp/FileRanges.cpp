/*
 * Finds a possibly sparse file's data ranges and the holes between them, and reads, copies or
 * clears byte ranges with positional reads and writes that retry on EINTR. dataRanges and
 * holesBetween split a file of a known size into ranges; readRange and copyRange walk one of them
 * a buffer at a time, handing each block to a callback; clearRange frees a range's space or else
 * writes zeros over it. Each returns 0 or an errno value.
 */
#include "thisapp/FileRanges.h"

#include "thisapp/FileSystemLinux.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace thisapp::internal {

int dataRanges(int fd, off_t size, std::vector<SByteRange>& ranges)
{
    ranges.clear();
    for (off_t at = 0; at < size;) {
        off_t const data = ::lseek(fd, at, SEEK_DATA);
        // ENXIO means no data at or after at: the rest up to size is a hole, and the ranges found
        // so far stand.
        if (data < 0 && errno == ENXIO)
            return 0;
        // Where the file system cannot seek for data, the whole file is one data range, replacing
        // anything gathered.
        if (data < 0 && (errno == EINVAL || errno == EOPNOTSUPP)) {
            ranges.assign(1, {0, size});
            return 0;
        }
        if (data < 0)
            return errno;
        // Data found at or past size (the file grew since size was taken) is not counted.
        if (data >= size)
            return 0;
        off_t const hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0)
            return errno;
        // The hole is capped at size: with size 100 and a file now 200 bytes of data, data 0 and
        // hole 200 give the range {0,100}.
        ranges.push_back({data, std::min(hole, size)});
        at = ranges.back().end;
    }
    return 0;
}

std::vector<SByteRange> holesBetween(std::vector<SByteRange> const& ranges, off_t size)
{
    std::vector<SByteRange> holes;
    off_t at = 0;
    for (SByteRange const& range : ranges) {
        // ranges must be sorted, non-overlapping and within size: {{4,8}} with size 12 gives the
        // holes {0,4} and {8,12}.
        if (range.begin > at)
            holes.push_back({at, range.begin});
        at = range.end;
    }
    if (at < size)
        holes.push_back({at, size});
    return holes;
}

off_t bytesIn(std::vector<SByteRange> const& ranges)
{
    off_t bytes = 0;
    for (SByteRange const& range : ranges)
        bytes += range.end - range.begin;
    return bytes;
}

int writeAll(int fd, char const* bytes, std::size_t count, off_t offset)
{
    for (std::size_t put = 0; put < count;) {
        ssize_t const written = ::pwrite(fd, bytes + put, count - put, offset + static_cast<off_t>(put));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        // A write that takes nothing would be asked again for ever.
        if (written == 0)
            return EIO;
        put += static_cast<std::size_t>(written);
    }
    return 0;
}

int readRange(int from, SByteRange range, std::vector<char>& buffer,
    std::function<int(off_t offset, std::size_t bytes)> const& eachBlock)
{
    for (off_t offset = range.begin; offset < range.end;) {
        // With an empty buffer want is 0, so pread reads nothing and the range ends in EIO.
        std::size_t const want = static_cast<std::size_t>(std::min<off_t>(range.end - offset, buffer.size()));
        ssize_t const got = ::pread(from, buffer.data(), want, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        // Nothing read before the range's end (the file shrank) is EIO, since the offset would
        // never move.
        if (got == 0)
            return EIO;
        int const err = eachBlock(offset, static_cast<std::size_t>(got));
        if (err != 0)
            return err;
        offset += got;
    }
    return 0;
}

int copyRange(
    int from, int to, SByteRange range, std::vector<char>& buffer, std::function<int(off_t bytes)> const& afterBlock)
{
    // Each block is written at the same offset in to, and afterBlock is told its byte count only
    // once it is all written.
    return readRange(from, range, buffer, [&](off_t offset, std::size_t bytes) {
        int const err = writeAll(to, buffer.data(), bytes, offset);
        return err != 0 ? err : afterBlock(static_cast<off_t>(bytes));
    });
}

int clearRange(int fd, SByteRange range, std::vector<char>& buffer)
{
    // When releaseSpace reports 0 the range is done; any other result falls back to writing zeros.
    if (releaseSpace(fd, range.begin, range.end - range.begin) == 0)
        return 0;
    // Zeros go a buffer at a time: from an empty one every write would take nothing, and the range would never end.
    if (buffer.empty())
        return EIO;
    std::fill(buffer.begin(), buffer.end(), 0);
    for (off_t offset = range.begin; offset < range.end;) {
        std::size_t const count = static_cast<std::size_t>(std::min<off_t>(range.end - offset, buffer.size()));
        int const err = writeAll(fd, buffer.data(), count, offset);
        if (err != 0)
            return err;
        offset += static_cast<off_t>(count);
    }
    return 0;
}

} // namespace thisapp::internal
