/*
 * Helpers shared by the engine tests. makeEncryptor and makeDecryptor ask the Crypto++ factories
 * for an object and return it owned by a unique_ptr. randomBytes and sequence build inputs that
 * are the same on every run. Each job wrapper feeds a byte vector through a TestInStream, runs one
 * encryptor or decryptor call with user data 0, and returns the Result2 together with whatever the
 * TestOutStream collected. Tests compare that Result2 with Result2{} for success, or with
 * fail(code) for an expected error.
 */
#pragma once

#include "RecordingCallback.h"
#include "TestStreams.h"

#include "crypto/AlgIds.h"
#include "crypto/engine/SymmetricDecryptor.h"
#include "crypto/engine/SymmetricEncryptor.h"
#include "crypto/engine/cryptopp/DecryptorFactory.h"
#include "crypto/engine/cryptopp/EncryptorFactory.h"

#include <memory>
#include <random>
#include <sys/time.h>

namespace enginetest {

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::EHash;
using nimbral::crypto::ESymAlg;
using nimbral::crypto::ISymmetricDecryptor;
using nimbral::crypto::ISymmetricEncryptor;
using nimbral::gen::Result;
using nimbral::gen::Result2;

inline std::unique_ptr<ISymmetricEncryptor> makeEncryptor(ESymAlg alg = ESymAlg::Blowfish448)
{
    ISymmetricEncryptor* encryptor = nullptr;
    // The factory's result is dropped. On a refusal the factories leave the pointer as it was
    // (RefuseWhatTheyDoNotServe checks this), so the caller gets an empty unique_ptr and must test
    // it before use.
    nimbral::cryptopp::CEncryptorFactory().createEncryptor(ECryptoLib::CryptoPP, alg, &encryptor);
    return std::unique_ptr<ISymmetricEncryptor>(encryptor);
}

inline std::unique_ptr<ISymmetricDecryptor> makeDecryptor(ESymAlg alg = ESymAlg::Blowfish448)
{
    ISymmetricDecryptor* decryptor = nullptr;
    nimbral::cryptopp::CDecryptorFactory().createDecryptor(ECryptoLib::CryptoPP, alg, &decryptor);
    return std::unique_ptr<ISymmetricDecryptor>(decryptor);
}

inline ByteVector randomBytes(std::size_t n, unsigned seed = 1)
{
    // A fixed seed makes the same bytes on every run, and a different seed gives an independent
    // input. Each byte keeps the low 8 bits of one 32-bit draw.
    std::mt19937 gen(seed);
    ByteVector bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(gen());
    return bytes;
}

inline ByteVector sequence(std::size_t n, std::uint8_t first = 1)
{
    ByteVector bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// One job's result and output.
struct Outcome
{
    Result2 result;
    ByteVector out;
};

// The chunk length the wrappers use unless a test picks another.
constexpr std::uint64_t kDefaultBuffer = 32768;

inline Outcome encryptWithKey(ISymmetricEncryptor& encryptor, ByteVector const& plain, ByteVector const& key,
    ByteVector const& iv, std::uint64_t bufferSize = kDefaultBuffer, bool randomHeader = false,
    RecordingCallback* callback = nullptr, std::uint64_t progressMs = 400)
{
    TestInStream in(plain);
    TestOutStream out;
    Outcome o;
    // The argument order is buffer size, progress interval in ms, random header flag, callback,
    // then user data 0. The output is copied whatever the result, so a failed job shows what it
    // wrote before failing.
    o.result = encryptor.encryptWithKey(&in, &out, key, iv, bufferSize, progressMs, randomHeader, callback, 0);
    o.out = out.bytes;
    return o;
}

inline Outcome decryptWithKey(ISymmetricDecryptor& decryptor, ByteVector const& cipher, ByteVector const& key,
    ByteVector const& iv, std::uint64_t bufferSize = kDefaultBuffer, RecordingCallback* callback = nullptr,
    std::uint64_t progressMs = 400)
{
    TestInStream in(cipher);
    TestOutStream out;
    Outcome o;
    o.result = decryptor.decryptWithKey(&in, &out, key, iv, bufferSize, progressMs, callback, 0);
    o.out = out.bytes;
    return o;
}

inline Outcome encryptWithPassword(ISymmetricEncryptor& encryptor, ByteVector const& plain, char const* password,
    bool randomHeader = false, RecordingCallback* callback = nullptr)
{
    TestInStream in(plain);
    TestOutStream out;
    Outcome o;
    // The password forms take no buffer size, interval or IV.
    o.result = encryptor.encryptWithPassword(&in, &out, password, randomHeader, callback, 0);
    o.out = out.bytes;
    return o;
}

inline Outcome decryptWithPassword(ISymmetricDecryptor& decryptor, ByteVector const& cipher, char const* password,
    RecordingCallback* callback = nullptr)
{
    TestInStream in(cipher);
    TestOutStream out;
    Outcome o;
    o.result = decryptor.decryptWithPassword(&in, &out, password, callback, 0);
    o.out = out.bytes;
    return o;
}

// Reports are throttled by the wall clock in milliseconds; waiting for the next millisecond after each write makes
// every chunk eligible for a report with an interval of 0.
inline void waitForNextMillisecond()
{
    // Busy-waits until either the second or the millisecond changes. For example, a start at 12 s
    // 345678 µs loops until tv_usec / 1000 is no longer 345.
    timeval start{};
    gettimeofday(&start, nullptr);
    timeval now = start;
    while (now.tv_sec == start.tv_sec && now.tv_usec / 1000 == start.tv_usec / 1000)
        gettimeofday(&now, nullptr);
}

inline Result2 fail(std::int32_t code, Result secondary = {})
{
    // The primary part is {5, code} and the secondary is default-constructed unless given, so
    // fail(70) is {{5, 70}, {}}.
    return {{5, code}, secondary};
}

} // namespace enginetest
