/*
 * Pins down the 56-byte encrypted-data header: its byte layout, the 32-byte check value that ties
 * the algorithm identifier to the data length, the check against the input length, and the six
 * random bytes. The layout the tests read back is little-endian: version at 0–1, check value at
 * 2–33, zeros at 34–39, data size at 40–47, random bytes at 48–53 and zeros at 54–55. Headers come
 * from buildEncryptedDataHeader and become bytes only through encodeEncryptedDataHeader, so each
 * test builds, encodes and compares. Decoding and checking then take these results back as input.
 */
#include "crypto/EncryptedDataHeader.h"

#include <cryptopp/keccak.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace nimbral::cryptopp::internal;
using nimbral::gen::Result2;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Algorithm identifier used for most headers; 803 below serves only as an identifier that differs
// from it.
constexpr std::uint32_t kBlowfish448 = 804;

// The check value block written out by hand, hashed with the library's Keccak-256. The text is the program's fixed
// one: a change of it must fail here, as it would fail every stored file.
Bytes expectedCheckValue(const Bytes& idAndSize)
{
    // The 12 input bytes are the identifier (4 bytes, little-endian) followed by the length (8
    // bytes, little-endian), as the callers lay them out; the rest of the 256-byte block after the
    // fixed text stays zero.
    Bytes block(256, 0);
    std::memcpy(block.data(), idAndSize.data(), 12);
    std::memcpy(block.data() + 12, "QuorvaneFmt", 11);
    Bytes digest(32);
    CryptoPP::Keccak_256().CalculateDigest(digest.data(), block.data(), block.size());
    return digest;
}

Bytes encoded(const SEncryptedDataHeader& header)
{
    // Pre-filled with 0xCC, so any byte the encoder leaves unwritten shows up as 0xCC instead of
    // passing as zero in the layout checks.
    Bytes out(kEncryptedDataHeaderSize, 0xCC);
    encodeEncryptedDataHeader(header, out.data());
    return out;
}

SEncryptedDataHeader builtHeader(std::uint32_t alg, std::uint64_t size)
{
    SEncryptedDataHeader header;
    // Passing false asks for no random bytes, so bytes 48–53 stay zero and the encoded header is
    // fully predictable.
    EXPECT_EQ(buildEncryptedDataHeader(header, alg, size, false), Result2{});
    return header;
}

Bytes randomPart(const SEncryptedDataHeader& header)
{
    const Bytes bytes = encoded(header);
    return Bytes(bytes.begin() + 48, bytes.begin() + 54);
}

} // namespace

TEST(EncryptedDataHeader, WorkedExampleBlowfish448With1000Bytes)
{
    // The builder writes version 2, little-endian.
    Bytes expected = {0x02, 0x00};
    // 804 is 0x0324 and 1000 is 0x03E8, hence 24 03 00 00 and then E8 03 followed by six zero
    // bytes in the check input.
    const Bytes check = expectedCheckValue({0x24, 0x03, 0x00, 0x00, 0xE8, 0x03, 0, 0, 0, 0, 0, 0});
    expected.insert(expected.end(), check.begin(), check.end());
    // Zeros at 34–39, then the length at 40–47, then eight zeros: the random part is zero because
    // builtHeader passes false, plus the two trailing bytes. That gives 2 + 32 + 6 + 8 + 8 = 56.
    expected.insert(expected.end(), 6, 0x00);
    expected.insert(expected.end(), {0xE8, 0x03, 0, 0, 0, 0, 0, 0});
    expected.insert(expected.end(), 8, 0x00);
    ASSERT_EQ(expected.size(), 56u);

    EXPECT_EQ(encoded(builtHeader(kBlowfish448, 1000)), expected);
}

TEST(EncryptedDataHeader, CheckValueBindsTheIdentifierAndTheWholeLength)
{
    Bytes value(32);
    // Every byte of both values is distinct, so the comparison shows the check input takes all
    // four identifier bytes and all eight length bytes, least significant first.
    ASSERT_EQ(calcHeaderCheckValue(value.data(), 0xA1B2C3D4u, 0x0102030405060708ULL), Result2{});
    EXPECT_EQ(value, expectedCheckValue({0xD4, 0xC3, 0xB2, 0xA1, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
}

TEST(EncryptedDataHeader, CheckValueRefusesANullOutput)
{
    // A null output buffer yields the error pair instead of a digest.
    EXPECT_EQ(calcHeaderCheckValue(nullptr, kBlowfish448, 1000), (Result2{{5, 6}, {}}));
}

TEST(EncryptedDataHeader, DecodeReadsWhatEncodeWrote)
{
    SEncryptedDataHeader header = builtHeader(252, 0x1122334455667788ULL);
    // The version and random bytes are set by hand after building, so encode must copy these
    // fields as they stand and decode must read them back.
    header.version = 0xBEEF;
    const std::uint8_t random[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(header.randomBytes, random, 6);

    const Bytes bytes = encoded(header);
    // 0xBEEF lands as EF BE, and 0x1122334455667788 puts 0x88 at byte 40 and 0x11 at byte 47: both
    // fields are little-endian.
    EXPECT_EQ(bytes[0], 0xEF);
    EXPECT_EQ(bytes[1], 0xBE);
    EXPECT_EQ(bytes[40], 0x88);
    EXPECT_EQ(bytes[47], 0x11);
    EXPECT_EQ(Bytes(bytes.begin() + 48, bytes.begin() + 54), Bytes(random, random + 6));

    const SEncryptedDataHeader decoded = decodeEncryptedDataHeader(bytes.data());
    EXPECT_EQ(decoded.version, 0xBEEF);
    EXPECT_EQ(decoded.dataSize, 0x1122334455667788ULL);
    EXPECT_EQ(std::memcmp(decoded.checkValue, header.checkValue, 32), 0);
    EXPECT_EQ(std::memcmp(decoded.randomBytes, random, 6), 0);
}

TEST(EncryptedDataHeader, CheckAcceptsItsOwnHeaderWhateverTheVersion)
{
    SEncryptedDataHeader header = builtHeader(kBlowfish448, 1000);
    // The input only has to reach header plus data: 56 + 1000 = 1056 passes, and a longer input
    // such as 5000 passes too.
    EXPECT_EQ(checkEncryptedDataHeader(header, kBlowfish448, 1056), Result2{});
    EXPECT_EQ(checkEncryptedDataHeader(header, kBlowfish448, 5000), Result2{});
    // The version is not part of the check value, so changing it keeps the header valid.
    header.version = 77;
    EXPECT_EQ(checkEncryptedDataHeader(header, kBlowfish448, 1056), Result2{});
}

TEST(EncryptedDataHeader, CheckRejectsAnotherAlgorithmOrAlteredFields)
{
    const Result2 corrupted{{5, 4003}, {}};
    const SEncryptedDataHeader header = builtHeader(kBlowfish448, 1000);
    // The same header checked against identifier 803 fails, because its check value was computed
    // over 804.
    EXPECT_EQ(checkEncryptedDataHeader(header, 803, 1056), corrupted);

    SEncryptedDataHeader otherSize = header;
    otherSize.dataSize = 999;
    EXPECT_EQ(checkEncryptedDataHeader(otherSize, kBlowfish448, 1056), corrupted);

    // Flipping the lowest bit of the first and of the last check-value byte covers both ends of
    // the 32-byte comparison.
    for (std::size_t i : {std::size_t(0), std::size_t(31)}) {
        SEncryptedDataHeader damaged = header;
        damaged.checkValue[i] ^= 0x01;
        EXPECT_EQ(checkEncryptedDataHeader(damaged, kBlowfish448, 1056), corrupted) << i;
    }
}

TEST(EncryptedDataHeader, CheckRejectsAnInputShorterThanAnnounced)
{
    const Result2 truncated{{5, 4005}, {}};
    // 1055 is one byte short of 56 + 1000.
    EXPECT_EQ(checkEncryptedDataHeader(builtHeader(kBlowfish448, 1000), kBlowfish448, 1055), truncated);
    // A header with no data needs only its own 56 bytes.
    EXPECT_EQ(checkEncryptedDataHeader(builtHeader(kBlowfish448, 0), kBlowfish448, 56), Result2{});
    // A length near the top of the range must not wrap around when the header size is added.
    const std::uint64_t huge = UINT64_MAX - 10;
    // (2^64 − 11) + 56 wraps to 45, which a wrapping sum would find below 100 and accept.
    EXPECT_EQ(checkEncryptedDataHeader(builtHeader(kBlowfish448, huge), kBlowfish448, 100), truncated);
}

TEST(EncryptedDataHeader, RandomBytesFillOnlyBytes48To53)
{
    const Bytes plainBytes = encoded(builtHeader(kBlowfish448, 1000));
    SEncryptedDataHeader header;
    ASSERT_EQ(buildEncryptedDataHeader(header, kBlowfish448, 1000, true), Result2{});

    const Bytes bytes = encoded(header);
    // With random bytes requested, the header may differ from the plain one only inside 48–53;
    // these two comparisons cover the other 50 bytes.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 48), Bytes(plainBytes.begin(), plainBytes.begin() + 48));
    EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.end()), Bytes(plainBytes.begin() + 54, plainBytes.end()));
}

// A clock-seeded generator gave the same bytes to every header built within one second. Six bytes from the system's
// source are equal by chance once in 2^48 draws.
TEST(EncryptedDataHeader, HeadersBuiltAtOnceGetDifferentRandomBytes)
{
    std::vector<Bytes> seen;
    for (int i = 0; i < 3; ++i) {
        SEncryptedDataHeader header;
        ASSERT_EQ(buildEncryptedDataHeader(header, kBlowfish448, 1000, true), Result2{});
        seen.push_back(randomPart(header));
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_NE(seen[1], seen[2]);
}

// The process-wide generator of the C library belongs to whoever else uses it: filling a header neither reseeds
// it nor draws from it.
TEST(EncryptedDataHeader, RandomBytesLeaveTheCLibraryGeneratorAlone)
{
    // Reseeding with the same seed replays the sequence. The array holds the first two values, and
    // after one draw and a header build, the next draw must still be the second value.
    std::srand(2026);
    const int expected[] = {std::rand(), std::rand()};
    std::srand(2026);
    const int first = std::rand();
    SEncryptedDataHeader header;
    ASSERT_EQ(buildEncryptedDataHeader(header, kBlowfish448, 1000, true), Result2{});
    EXPECT_EQ(first, expected[0]);
    EXPECT_EQ(std::rand(), expected[1]);
}

TEST(EncryptedDataHeader, FillingRandomBytesLeavesTheOtherFieldsAlone)
{
    SEncryptedDataHeader header = builtHeader(kBlowfish448, 1000);
    header.version = 9;
    const SEncryptedDataHeader before = header;
    // Only the random part changes: version, length and check value stay as they were, and the
    // encoded zero gaps at 34–39 and 54–55 are still zero.
    fillHeaderRandomBytes(header);
    EXPECT_EQ(header.version, 9);
    EXPECT_EQ(header.dataSize, 1000u);
    EXPECT_EQ(std::memcmp(header.checkValue, before.checkValue, 32), 0);
    const Bytes bytes = encoded(header);
    EXPECT_EQ(Bytes(bytes.begin() + 34, bytes.begin() + 40), Bytes(6, 0));
    EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.end()), Bytes(2, 0));
}

TEST(ZeroIv, ReplacesTheContentWithIvSizeZeroBytes)
{
    Bytes iv = {1, 2, 3};
    // makeZeroIv sets the size to the template argument and zeroes every byte. Here it grows 3
    // bytes to 8; below it shrinks 200 bytes of 0xFF to 128.
    makeZeroIv<8>(iv);
    EXPECT_EQ(iv, Bytes(8, 0));
    iv.assign(200, 0xFF);
    makeZeroIv<128>(iv);
    EXPECT_EQ(iv, Bytes(128, 0));
}
