/*
 * Checks the SHA3_224_1 to SHA3_512_1 classes against the library's Keccak classes of the same
 * size, through one typed suite over the four pairs. The tests cover inputs around the sponge
 * rate, split updates, restarting after a digest, truncated output, the reported name and sizes,
 * and the empty-input digest that sets this padding apart from the standard SHA3-256.
 */
#include "crypto/SHA3_1.h"

#include <cryptopp/hex.h>
#include <cryptopp/keccak.h>
#include <cryptopp/sha3.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i is (i·31 + 7) mod 256, a repeatable input whose bytes vary with position.
Bytes pattern(std::size_t size)
{
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return data;
}

template <typename THash>
Bytes digestOf(const Bytes& data)
{
    THash hash;
    Bytes out(hash.DigestSize());
    hash.CalculateDigest(out.data(), data.data(), data.size());
    return out;
}

std::string hex(const Bytes& data)
{
    std::string out;
    // The source pumps all the data at once and owns the encoder and sink passed to it by pointer;
    // false selects lowercase hex, matching the literal in the last test.
    CryptoPP::StringSource(
        data.data(), data.size(), true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(out), false));
    return out;
}

// Carries the class under test and its reference as one type parameter.
template <typename TOurs, typename TReference>
struct SPair
{
    using Ours = TOurs;
    using Reference = TReference;
};

template <typename T>
class OldSha3 : public testing::Test
{
};

// The library's Keccak classes pad as the submission did, so they are the independent reference.
using OldSha3Pairs = testing::Types<SPair<CryptoPP::SHA3_224_1, CryptoPP::Keccak_224>,
    SPair<CryptoPP::SHA3_256_1, CryptoPP::Keccak_256>, SPair<CryptoPP::SHA3_384_1, CryptoPP::Keccak_384>,
    SPair<CryptoPP::SHA3_512_1, CryptoPP::Keccak_512>>;
TYPED_TEST_SUITE(OldSha3, OldSha3Pairs);

} // namespace

TYPED_TEST(OldSha3, MatchesKeccakAroundTheRate)
{
    typename TypeParam::Ours ours;
    // The Keccak state is 200 bytes and the capacity is twice the digest size, so the rate is 144,
    // 136, 104 or 72 bytes. Sizes on both sides of one and of two rate blocks exercise the padding
    // at each boundary.
    const std::size_t rate = 200 - 2 * ours.DigestSize();
    for (std::size_t size : {std::size_t(0), std::size_t(1), rate - 1, rate, rate + 1, 2 * rate - 1, 2 * rate,
             2 * rate + 1, std::size_t(5000)}) {
        SCOPED_TRACE(size);
        const Bytes data = pattern(size);
        EXPECT_EQ(hex(digestOf<typename TypeParam::Ours>(data)), hex(digestOf<typename TypeParam::Reference>(data)));
    }
}

TYPED_TEST(OldSha3, PiecewiseUpdatesGiveTheSameDigest)
{
    const Bytes data = pattern(1000);
    const Bytes expected = digestOf<typename TypeParam::Reference>(data);
    typename TypeParam::Ours ours;
    const std::size_t rate = 200 - 2 * ours.DigestSize();
    // Pieces that end just before, on and after rate boundaries, with empty updates between them.
    std::size_t offset = 0;
    // Running offsets are 1, rate−1, rate−1, rate, rate+1, 2·rate+1, 2·rate+4 and 4·rate+9. For
    // the largest rate, 144, the pieces end at 585, so the final update still carries the
    // remaining 415 bytes.
    for (std::size_t piece : {std::size_t(1), rate - 2, std::size_t(0), std::size_t(1), std::size_t(1), rate,
             std::size_t(3), 2 * rate + 5}) {
        ours.Update(data.data() + offset, piece);
        offset += piece;
    }
    ours.Update(data.data() + offset, data.size() - offset);
    Bytes digest(ours.DigestSize());
    ours.Final(digest.data());
    EXPECT_EQ(hex(digest), hex(expected));
}

TYPED_TEST(OldSha3, FinishRestartsTheObject)
{
    const Bytes data = pattern(300);
    typename TypeParam::Ours ours;
    Bytes first(ours.DigestSize()), second(ours.DigestSize());
    // Two digests in a row match, so finishing a digest leaves the object ready for new data.
    ours.CalculateDigest(first.data(), data.data(), data.size());
    ours.CalculateDigest(second.data(), data.data(), data.size());
    EXPECT_EQ(first, second);

    ours.Update(data.data(), 17);
    // Restart discards the 17 bytes already fed in.
    ours.Restart();
    ours.CalculateDigest(second.data(), data.data(), data.size());
    EXPECT_EQ(first, second);
}

TYPED_TEST(OldSha3, TruncatedDigestIsThePrefixAndLongerIsRejected)
{
    const Bytes data = pattern(50);
    const Bytes full = digestOf<typename TypeParam::Ours>(data);
    typename TypeParam::Ours ours;
    Bytes truncated(5);
    ours.Update(data.data(), data.size());
    // Five bytes of output must equal the first five bytes of the full digest.
    ours.TruncatedFinal(truncated.data(), truncated.size());
    EXPECT_EQ(truncated, Bytes(full.begin(), full.begin() + 5));

    Bytes tooLong(ours.DigestSize() + 1);
    // Asking for one byte more than the digest size throws.
    EXPECT_THROW(ours.TruncatedFinal(tooLong.data(), tooLong.size()), CryptoPP::InvalidArgument);
}

TYPED_TEST(OldSha3, ReportsItsNameAndSizes)
{
    typename TypeParam::Ours ours;
    // The name ends in the digest size in bits, 256 for the 32-byte digest; the block size is 0,
    // with optimal block size 1 and alignment 8.
    EXPECT_EQ(ours.AlgorithmName(), "SHA-3-OLD-" + std::to_string(8 * ours.DigestSize()));
    EXPECT_EQ(ours.DigestSize(), typename TypeParam::Reference().DigestSize());
    EXPECT_EQ(ours.BlockSize(), 0u);
    EXPECT_EQ(ours.OptimalBlockSize(), 1u);
    EXPECT_EQ(ours.OptimalDataAlignment(), 8u);
}

TEST(OldSha3_256, EmptyInputIsKeccakNotFips202)
{
    const Bytes digest = digestOf<CryptoPP::SHA3_256_1>({});
    // FIPS 202 SHA3-256 and Keccak-256 differ in their padding, so the empty input is enough to
    // tell them apart.
    EXPECT_EQ(hex(digest), "c5d2460186f7233c927e7db2dcc703c0e500b653ca82273b7bfad8045d85a470");
    EXPECT_NE(hex(digest), hex(digestOf<CryptoPP::SHA3_256>({})));
}
