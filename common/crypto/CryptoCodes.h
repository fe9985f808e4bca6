#pragma once

#include "err/Result.h"

// Program codes (category 5) that the encrypted-file header gives as well as the cipher engine above it (EngineCodes.h,
// which names them with its own): one value for each meaning, wherever it is returned.
namespace nimbral::crypto::codes {

// An encryption could not be done: the cipher library threw, or the system gave no random bytes for the header.
constexpr gen::Result EncryptionException{5, 4020};

} // namespace nimbral::crypto::codes
