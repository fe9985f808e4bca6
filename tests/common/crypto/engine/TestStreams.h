#pragma once

#include "io/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <vector>

using ByteVector = std::vector<std::uint8_t>;

// An input stream over bytes in memory, with the faults a file can show: reads that deliver less than asked, a
// read that fails at a position, and a size that claims more bytes than there are (a file that shrank) or fewer
// (a file that grew); it can run an action after each read.
class TestInStream : public nimbral::io::internal::IIStream<char>
{
public:
    explicit TestInStream(ByteVector bytes)
        : m_bytes(std::move(bytes))
        , m_size(static_cast<long>(m_bytes.size()))
    { }

    long maxPerRead = 0; // 0: as much as asked
    long failAt = -1; // a read that would reach past this position fails with {3,EIO}
    std::function<void()> afterRead; // runs after each read that delivered bytes

    void claimSize(long size) { m_size = size; }
    long position() const { return m_position; }

    bool isBegin() override { return m_position == 0; }
    bool isEnd() override { return m_position >= static_cast<long>(m_bytes.size()); }
    long size() override { return m_size; }
    nimbral::gen::Result lastError() override { return m_lastError; }

    bool read(char* buf, long len, long& outLen) override
    {
        m_lastError = {};
        if (len < 1) {
            outLen = 0;
            return true;
        }
        if (failAt >= 0 && m_position + len > failAt) {
            m_lastError = {3, EIO};
            return false;
        }
        if (isEnd())
            return false;
        long count = std::min<long>(len, static_cast<long>(m_bytes.size()) - m_position);
        if (maxPerRead > 0)
            count = std::min(count, maxPerRead);
        std::copy_n(m_bytes.begin() + m_position, count, buf);
        m_position += count;
        outLen = count;
        if (afterRead)
            afterRead();
        return true;
    }

private:
    ByteVector m_bytes;
    long m_size;
    long m_position = 0;
    nimbral::gen::Result m_lastError;
};

// An output stream into memory that can run out of room after a number of bytes ({3,ENOSPC}, like a full disk),
// and can run an action after each write.
class TestOutStream : public nimbral::io::internal::IOStream<char>
{
public:
    long room = -1; // bytes accepted before the device is full; -1: no limit
    std::function<void()> afterWrite;
    int writes = 0;
    int writesAfterShortOne = 0;

    long write(char const* data, long len) override
    {
        m_lastError = {};
        if (len <= 0)
            return 0;
        ++writes;
        if (m_short)
            ++writesAfterShortOne;
        long count = len;
        if (room >= 0) {
            count = std::min(len, room);
            room -= count;
            if (count < len) {
                m_lastError = {3, ENOSPC};
                m_short = true;
            }
        }
        bytes.insert(bytes.end(), data, data + count);
        if (afterWrite)
            afterWrite();
        return count;
    }
    nimbral::gen::Result lastError() override { return m_lastError; }

    ByteVector bytes;

private:
    nimbral::gen::Result m_lastError;
    bool m_short = false;
};
