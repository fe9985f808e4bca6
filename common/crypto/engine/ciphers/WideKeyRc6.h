#pragma once

// RC6 with keys of up to 255 bytes.
//
// RC6-384 and RC6-512 key the cipher with 48 and 64 bytes. The RC6 key schedule takes any key of 0 to 255 bytes,
// but the library's RC6 only admits 16 to 32 and throws on longer keys. These types run the library's own RC6
// (key schedule and rounds unchanged) and only widen the key lengths it admits. For 16 to 32-byte keys they are
// the library's RC6 exactly.

#include <cryptopp/modes.h>
#include <cryptopp/rc6.h>

#include <cstddef>

namespace nimbral::cryptopp::internal {

template <class Rc6Direction>
class WideKeyRc6Direction : public Rc6Direction
{
public:
    static constexpr std::size_t kMaxKeyLength = 255;

    std::size_t MinKeyLength() const override { return 0; }
    std::size_t MaxKeyLength() const override { return kMaxKeyLength; }
    std::size_t GetValidKeyLength(std::size_t keyLength) const override
    {
        return keyLength > kMaxKeyLength ? kMaxKeyLength : keyLength;
    }
};

// The two directions, and the CBC mode objects over them that the RC6 engines hold.
struct WideKeyRc6
{
    using Encryption = WideKeyRc6Direction<CryptoPP::RC6::Encryption>;
    using Decryption = WideKeyRc6Direction<CryptoPP::RC6::Decryption>;
    using CbcEncryption = CryptoPP::CipherModeFinalTemplate_CipherHolder<Encryption, CryptoPP::CBC_Encryption>;
    using CbcDecryption = CryptoPP::CipherModeFinalTemplate_CipherHolder<Decryption, CryptoPP::CBC_Decryption>;
};

} // namespace nimbral::cryptopp::internal
