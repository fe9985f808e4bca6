#pragma once

// Reads an enciphered setting text with Crypto++ alone: Blowfish CBC under the first 56 bytes of the
// Keccak-512 digest of the password, zero IV. Our own reader plays no part in it.

#include <cryptopp/blowfish.h>
#include <cryptopp/hex.h>
#include <cryptopp/keccak.h>
#include <cryptopp/modes.h>

#include <cstdint>
#include <string>

namespace webtest {

struct Deciphered
{
    std::string header; // the 56 header bytes
    std::string data; // the data that follow, with their zero fill
    std::uint64_t storedSize = 0; // the plaintext size the header holds
};

inline Deciphered decipherIndependently(std::string const& hex, std::string const& password)
{
    std::string cipher;
    CryptoPP::StringSource(hex, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(cipher)));

    CryptoPP::byte digest[64];
    CryptoPP::Keccak_512().CalculateDigest(
        digest, reinterpret_cast<CryptoPP::byte const*>(password.data()), password.size());
    CryptoPP::byte const iv[8] = {};
    CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Decryption cbc(digest, 56, iv);
    std::string plain(cipher.size(), '\0');
    cbc.ProcessData(reinterpret_cast<CryptoPP::byte*>(plain.data()),
        reinterpret_cast<CryptoPP::byte const*>(cipher.data()), cipher.size());

    Deciphered out;
    out.header = plain.substr(0, 56);
    out.data = plain.size() > 56 ? plain.substr(56) : std::string();
    for (int i = 7; i >= 0 && out.header.size() == 56; --i)
        out.storedSize = (out.storedSize << 8) | static_cast<unsigned char>(out.header[40 + i]);
    return out;
}

// The password padded with zero bytes to a multiple of the 8-byte block.
inline std::string zeroFilled(std::string text)
{
    text.resize((text.size() + 7) / 8 * 8, '\0');
    return text;
}

} // namespace webtest
