/*
 * Enciphers and deciphers short setting texts with Blowfish-448 through the engine's factories,
 * creating a new cipher object for each call and freeing it on return. Enciphering streams the
 * text into a byte sink and hands the bytes back as hex. Deciphering reads hex through a hex
 * stream and collects the output in TextCollector.
 */
#include "web/SettingText.h"

#include "crypto/AlgIds.h"
#include "crypto/engine/cryptopp/DecryptorFactory.h"
#include "crypto/engine/cryptopp/EncryptorFactory.h"
#include "io/IStreamHexText.h"
#include "io/IStreamText.h"
#include "io/OStreamBytes.h"

#include <memory>

namespace thisapp {

namespace {

// Collects the deciphered text straight into a string.
class TextCollector : public nimbral::io::internal::IOStream<char>
{
public:
    long write(char const* data, long len) override
    {
        // Null data or a non-positive length takes nothing and reports 0 bytes written.
        if (data == nullptr || len <= 0)
            return 0;
        text.append(data, static_cast<std::size_t>(len));
        return len;
    }
    nimbral::gen::Result lastError() override { return {}; }

    std::string text;
};

} // namespace

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using nimbral::gen::Result2;

Result2 encryptSettingText(std::string& hex, std::string const& plain, std::string const& password)
{
    nimbral::crypto::ISymmetricEncryptor* created = nullptr;
    Result2 r
        = nimbral::cryptopp::CEncryptorFactory().createEncryptor(ECryptoLib::CryptoPP, ESymAlg::Blowfish448, &created);
    // Ownership is taken before the result is checked, so an object created despite a failure is
    // still freed.
    std::unique_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor(created);
    if (r.isSet())
        return r;

    nimbral::io::internal::IStreamText<char> in;
    // The whole string: a NUL byte inside a password is part of it.
    in.setText(plain.data(), static_cast<long>(plain.size()));
    nimbral::io::OStreamBytes out;
    // The password goes as a C string and so ends at its first NUL, unlike the plain text.
    r = encryptor->encryptWithPassword(&in, &out, password.c_str(), true, nullptr, 0);
    if (r.isOk())
        hex = out.toHex();
    return r;
}

Result2 decryptSettingText(std::string& plain, std::string const& hex, std::string const& password)
{
    nimbral::io::internal::IStreamHexText<char> in;
    nimbral::gen::Result const set = in.setText(hex.c_str());
    // Text that is not hex fails here, before any decryptor is made, and the single result becomes
    // the primary pair.
    if (set.isSet())
        return {set, {}};

    nimbral::crypto::ISymmetricDecryptor* created = nullptr;
    Result2 r
        = nimbral::cryptopp::CDecryptorFactory().createDecryptor(ECryptoLib::CryptoPP, ESymAlg::Blowfish448, &created);
    std::unique_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor(created);
    if (r.isSet())
        return r;

    TextCollector out;
    r = decryptor->decryptWithPassword(&in, &out, password.c_str(), nullptr, 0);
    // On failure, whatever the collector already gathered is dropped.
    if (r.isOk())
        plain = out.text;
    return r;
}

} // namespace thisapp
