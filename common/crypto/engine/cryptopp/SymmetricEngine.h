#pragma once

#include "crypto/SymAlgCatalogue.h"
#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/SymmetricEngine.h"
#include "crypto/engine/cryptopp/EngineChecks.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <type_traits>

namespace nimbral::cryptopp::internal {

// One Crypto++ cipher object (a CBC mode holder over a block cipher, or an additive stream cipher) with the flag
// that says whether it is keyed. Cipher decides the direction; Interface names it for the callers.
template <class Interface, class Cipher, crypto::ESymAlg Alg, unsigned long KeyLen, unsigned long IvLen,
    unsigned long BlockLen, unsigned long Flags>
class CSymmetricEngine : public Interface
{
    using Catalogue = crypto::SymAlgTraits<Alg>;
    static_assert(static_cast<unsigned long>(Catalogue::keySize) == KeyLen, "key length differs from the catalogue");
    static_assert(static_cast<unsigned long>(Catalogue::ivSize) == IvLen, "IV length differs from the catalogue");
    static_assert(Catalogue::blockSize == BlockLen, "block length differs from the catalogue");

public:
    static constexpr crypto::ESymAlg kAlg = Alg;
    static constexpr std::uint64_t kKeyLen = KeyLen;
    static constexpr std::uint64_t kIvLen = IvLen;
    static constexpr std::uint64_t kBlockLen = BlockLen;
    // Every job with the password entries that take no hash uses this one, chosen by the key length.
    static constexpr crypto::EHash kPasswordHash = crypto::passwordHashFor(KeyLen, IvLen);

    CSymmetricEngine() = default;
    CSymmetricEngine(CSymmetricEngine const&) = delete;
    CSymmetricEngine& operator=(CSymmetricEngine const&) = delete;
    ~CSymmetricEngine() override { reset(); }

    crypto::ECryptoLib cryptoLib() const override { return crypto::ECryptoLib::CryptoPP; }
    crypto::ESymAlg symAlg() const override { return Alg; }
    std::uint64_t keySize() const override { return KeyLen; }
    std::uint64_t ivSize() const override { return IvLen; }
    std::uint64_t blockSize() const override { return BlockLen; }
    std::uint64_t flags() const override { return Flags; }
    int cryptoLibVersion() const override { return 565; }

    gen::Result2 setKeyWithIv(
        std::uint8_t const* key, std::int64_t keyLen, std::uint8_t const* iv, std::int64_t ivLen) override
    {
        gen::Result2 const refusal = checkKeyArguments(key, keyLen, iv, ivLen, KeyLen, IvLen, kNullIvRule);
        if (refusal.isSet())
            return refusal;
        if (isKeyed())
            return crypto::codes::failure(crypto::codes::EngineAlreadyKeyed);
        // Keying restarts the CBC chain (or the keystream) at the IV; the flag follows only a keying that returned.
        m_cipher.SetKeyWithIV(key, KeyLen, iv, IvLen);
        m_keyed.set(true);
        return {};
    }

    void reset() override { m_keyed.set(false); }
    bool isKeyed() const override { return m_keyed.get(); }

    gen::Result2 process(std::uint8_t const* in, std::int64_t inLen, std::uint8_t* out, std::int64_t outCap,
        std::int64_t* outLen) override
    {
        if (!isKeyed())
            return crypto::codes::failure(crypto::codes::EngineNotKeyed);
        gen::Result2 refusal;
        switch (checkProcessArguments(in, inLen, out, outCap, BlockLen, refusal)) {
        case ProcessCheck::NothingToDo:
            return {};
        case ProcessCheck::Refused:
            return refusal;
        case ProcessCheck::Proceed:
            break;
        }
        m_cipher.ProcessData(out, in, static_cast<std::size_t>(inLen));
        if (outLen != nullptr)
            *outLen = inLen;
        return {};
    }

    gen::Result2 finish() override { return {}; }

private:
    static constexpr NullIvRule kNullIvRule = std::is_same_v<Interface, crypto::ISymmetricDecryptorEngine>
        ? NullIvRule::AlwaysRefused
        : NullIvRule::RefusedWhenLengthPositive;

    Cipher m_cipher;
    sync::internal::SafeData<sync::Locker, bool> m_keyed{false};
};

// The engine of an encryptor: Cipher is the library's encryption object.
template <class Cipher, crypto::ESymAlg Alg, unsigned long KeyLen, unsigned long IvLen, unsigned long BlockLen,
    unsigned long Flags>
using CSymmetricEncryptorEngine
    = CSymmetricEngine<crypto::ISymmetricEncryptorEngine, Cipher, Alg, KeyLen, IvLen, BlockLen, Flags>;

// The engine of a decryptor: Cipher is the library's decryption object (for a stream cipher the same keystream).
template <class Cipher, crypto::ESymAlg Alg, unsigned long KeyLen, unsigned long IvLen, unsigned long BlockLen,
    unsigned long Flags>
using CSymmetricDecryptorEngine
    = CSymmetricEngine<crypto::ISymmetricDecryptorEngine, Cipher, Alg, KeyLen, IvLen, BlockLen, Flags>;

} // namespace nimbral::cryptopp::internal
