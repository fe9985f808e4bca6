#pragma once

#include "crypto/CryptoCodes.h"
#include "err/Result.h"

// Program codes (category 5) of the cipher engine. A code keeps its meaning wherever it is returned.
namespace nimbral::crypto::codes {

constexpr gen::Result InvalidArgument{5, 5};
constexpr gen::Result NullPointer{5, 6};
// The engine is already running a job; it runs one at a time.
constexpr gen::Result Busy{5, 8};
constexpr gen::Result NoOutputBuffer{5, 16};
constexpr gen::Result NoInputStream{5, 17};
constexpr gen::Result NoOutputStream{5, 18};
constexpr gen::Result OutputBufferTooSmall{5, 21};
constexpr gen::Result ReadFailed{5, 60};
constexpr gen::Result WriteFailed{5, 61};
constexpr gen::Result NotServed{5, 70};
constexpr gen::Result CorruptedData{5, 4003};
constexpr gen::Result InputShorterThanHeader{5, 4004};
constexpr gen::Result InputShorterThanStoredSize{5, 4005};
// The engine has no key yet; the job driver also gives it when there is no engine at all.
constexpr gen::Result EngineNotKeyed{5, 4006};
constexpr gen::Result EngineAlreadyKeyed{5, 4007};
// EncryptionException, {5, 4020}: CryptoCodes.h, where the header gives it too.
constexpr gen::Result DecryptionException{5, 4021};
// A key whose length does not suit the algorithm.
constexpr gen::Result WrongKeyLength{5, 4040};
// An IV whose length does not suit the algorithm.
constexpr gen::Result WrongIvLength{5, 4041};
constexpr gen::Result KeyDerivationFailed{5, 4042};
constexpr gen::Result BufferSizeTooSmall{5, 4060};

// Category of the error type of a cipher-library exception; 6 is the library's "other error".
constexpr std::int32_t kLibraryExceptionCategory = 53;
constexpr std::int32_t kOtherErrorType = 6;

inline constexpr gen::Result2 failure(gen::Result primary, gen::Result secondary = {})
{
    return {primary, secondary};
}

} // namespace nimbral::crypto::codes
