/*
 * Validates arguments before key setting and processing run, giving the code of the first test
 * that fails. The tests run in a fixed order, so a null pointer is reported before a wrong length.
 */
#include "crypto/engine/cryptopp/EngineChecks.h"

#include "crypto/engine/EngineCodes.h"

namespace nimbral::cryptopp::internal {

namespace codes = crypto::codes;

gen::Result2 checkKeyArguments(std::uint8_t const* key, std::int64_t keyLen, std::uint8_t const* iv, std::int64_t ivLen,
    std::uint64_t wantedKeyLen, std::uint64_t wantedIvLen, NullIvRule rule)
{
    if (key == nullptr)
        return codes::failure(codes::NullPointer);
    // Under RefusedWhenLengthPositive, a null IV with length 0 passes here and must then match a
    // wanted IV length of 0.
    if (iv == nullptr && (rule == NullIvRule::AlwaysRefused || ivLen > 0))
        return codes::failure(codes::NullPointer);
    // Negative lengths are refused before the cast, which would turn -1 into 2^64-1.
    if (keyLen < 0 || static_cast<std::uint64_t>(keyLen) != wantedKeyLen)
        return codes::failure(codes::WrongKeyLength);
    if (ivLen < 0 || static_cast<std::uint64_t>(ivLen) != wantedIvLen)
        return codes::failure(codes::WrongIvLength);
    return {};
}

ProcessCheck checkProcessArguments(std::uint8_t const* in, std::int64_t inLen, std::uint8_t const* out,
    std::int64_t outCap, std::uint64_t blockLen, gen::Result2& refusal)
{
    // Empty input is no error: the caller learns there is nothing to do, and refusal is left
    // unchanged.
    if (in == nullptr || inLen <= 0)
        return ProcessCheck::NothingToDo;
    if (out == nullptr || outCap == 0) {
        refusal = codes::failure(codes::NoOutputBuffer);
        return ProcessCheck::Refused;
    }
    if (outCap < inLen) {
        refusal = codes::failure(codes::OutputBufferTooSmall);
        return ProcessCheck::Refused;
    }
    // A blockLen of 0 skips this test. With blockLen 16, an inLen of 40 leaves 8 bytes over and is
    // refused, while 48 proceeds.
    if (blockLen != 0 && static_cast<std::uint64_t>(inLen) % blockLen != 0) {
        refusal = codes::failure(codes::InvalidArgument);
        return ProcessCheck::Refused;
    }
    return ProcessCheck::Proceed;
}

} // namespace nimbral::cryptopp::internal
