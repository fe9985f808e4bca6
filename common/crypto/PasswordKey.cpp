/*
 * Derives a cipher key from a password. It hashes the password, appends digests of prefixed copies
 * while the key is shorter than asked, then cuts the result to length.
 */
#include "crypto/PasswordKey.h"

#include "crypto/Hash.h"
#include "crypto/StoredFormatConstants.h"

#include <algorithm>
#include <cstring>

namespace nimbral::cryptopp::internal {

namespace {

constexpr std::size_t kExtensionTextSize = 128;
constexpr std::size_t kExtensionPasswordLimit = kExtensionTextSize - kKeyPrefixSize;

// Step 0 takes the first prefix, then odd and even steps alternate: 1 odd, 2 even, 3 odd.
const char* extensionPrefix(std::size_t step)
{
    if (step == 0)
        return kKeyPrefixFirst;
    return step % 2 == 1 ? kKeyPrefixOdd : kKeyPrefixEven;
}

gen::Result appendExtensionDigest(std::vector<std::uint8_t>& key, std::size_t step, crypto::EHash hash,
    const char* password, std::size_t passwordSize)
{
    // The spare byte keeps a zero after the longest text; the hashed length stops before it.
    std::uint8_t text[kExtensionTextSize + 1] = {};
    std::memcpy(text, extensionPrefix(step), kKeyPrefixSize);
    const std::size_t copied = std::min(passwordSize, kExtensionPasswordLimit);
    std::memcpy(text + kKeyPrefixSize, password, copied);

    std::vector<std::uint8_t> digest;
    const gen::Result r = calcHash(digest, hash, text, static_cast<std::int32_t>(kKeyPrefixSize + copied));
    if (r.isSet())
        return r;
    key.insert(key.end(), digest.begin(), digest.end());
    return {};
}

} // namespace

gen::Result passwordToKey(
    std::vector<std::uint8_t>& key, std::int32_t keySize, crypto::EHash hash, const char* password)
{
    key.clear();
    if (password == nullptr)
        password = "";
    const std::size_t passwordSize = std::strlen(password);
    const std::int32_t passwordLength = static_cast<std::int32_t>(std::min<std::size_t>(passwordSize, INT32_MAX));

    gen::Result r = calcHash(key, hash, reinterpret_cast<const std::uint8_t*>(password), passwordLength);
    if (r.isSet())
        return r;

    const std::size_t wanted = keySize > 0 ? static_cast<std::size_t>(keySize) : 0;
    // Example: a 128-byte key with Sha3_512_Old starts from 64 bytes, step 0 adds 64 more, and the
    // loop stops at 128. A 16-byte key with Sha3_224_Old skips the loop and is cut from 28 bytes.
    if (keySize > hashDigestSize(hash)) {
        for (std::size_t step = 0; key.size() < wanted; ++step) {
            r = appendExtensionDigest(key, step, hash, password, passwordSize);
            if (r.isSet()) {
                key.clear();
                return r;
            }
        }
    }
    // A keySize of 0 or less empties the key.
    if (key.size() > wanted)
        key.resize(wanted);
    return {};
}

} // namespace nimbral::cryptopp::internal
