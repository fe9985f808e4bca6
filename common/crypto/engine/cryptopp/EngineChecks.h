#pragma once

#include "err/Result.h"

#include <cstdint>

// Argument checks of the engine operations, kept out of the templates so that every instance shares one copy.
namespace nimbral::cryptopp::internal {

enum class NullIvRule
{
    RefusedWhenLengthPositive, // a null IV with length 0 falls through to the length test
    AlwaysRefused,
};

// {5,6} null key or IV (per rule), {5,4040} key length, {5,4041} IV length; success otherwise.
gen::Result2 checkKeyArguments(std::uint8_t const* key, std::int64_t keyLen, std::uint8_t const* iv, std::int64_t ivLen,
    std::uint64_t wantedKeyLen, std::uint64_t wantedIvLen, NullIvRule rule);

enum class ProcessCheck
{
    Proceed,
    NothingToDo,
    Refused,
};

// Decides whether process may run: nothing to do for an empty input, {5,16} no output, {5,21} output smaller than
// the input, {5,5} a block cipher given a length that is not a whole number of blocks (the library would leave the
// tail unprocessed). refusal receives the code when the answer is Refused.
ProcessCheck checkProcessArguments(std::uint8_t const* in, std::int64_t inLen, std::uint8_t const* out,
    std::int64_t outCap, std::uint64_t blockLen, gen::Result2& refusal);

} // namespace nimbral::cryptopp::internal
