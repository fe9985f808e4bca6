// Every algorithm against implementations other than the engine: the library's own cipher classes driven
// directly (for SIMON and SPECK the reference written in the test), the openssl command line, Python's
// pycryptodome, and known-answer vectors (published, or from the RC5/RC6 reference). Files go both ways where the tool
// can encrypt: ours deciphered by the other side, and theirs decrypted by our engine.

#include "CryptoppTestFiles.h"
#include "ExternalTools.h"
#include "InstanceJobs.h"
#include "InstanceTestSupport.h"
#include "ReferenceRc.h"
#include "ReferenceSimonSpeck.h"

#include "crypto/PasswordKey.h"

#include <cryptopp/keccak.h>

#include <algorithm>

using namespace qvtest;

namespace {

constexpr std::size_t kDataSize = 1000;

struct KeyedFile
{
    Bytes key;
    Bytes iv;
    Bytes data;
    Bytes encrypted;
};

class CrossCheckBase : public testing::TestWithParam<InstanceCase>
{
protected:
    // A file of ours in key mode with a generated key and IV.
    KeyedFile encryptOurs(unsigned seed, std::size_t dataSize = kDataSize)
    {
        const InstanceCase& c = GetParam();
        KeyedFile f{
            patternBytes(c.keySize, seed), patternBytes(c.ivSize, seed + 1), patternBytes(dataSize, seed + 2), {}};
        writeFile(dir.file("plain"), f.data);
        const JobOutcome outcome
            = encryptFile(c.alg, dir.file("plain"), dir.file("ours"), Secret::withKey(f.key, f.iv));
        EXPECT_TRUE(outcome.result.isOk()) << outcome.codes();
        f.encrypted = readFile(dir.file("ours"));
        return f;
    }

    // Our decryptor over a file the other side enciphered from the expected plaintext stream.
    void expectOursDecrypts(const KeyedFile& f, const Bytes& theirs)
    {
        const InstanceCase& c = GetParam();
        writeFile(dir.file("theirs"), theirs);
        const JobOutcome outcome
            = decryptFile(c.alg, dir.file("theirs"), dir.file("dec"), Secret::withKey(f.key, f.iv));
        ASSERT_TRUE(outcome.result.isOk()) << outcome.codes();
        EXPECT_EQ(f.data, readFile(dir.file("dec")));
    }

    Bytes expectedStream(const KeyedFile& f) const
    {
        return expectedPlainStream(GetParam().alg, f.data, GetParam().blockSize);
    }

    TempDir dir;
};

// ---- the library's own classes, for every algorithm ----

class LibraryCrossCheckTest : public CrossCheckBase
{
};

TEST_P(LibraryCrossCheckTest, LibraryDeciphersOurFileAndOurEngineReadsTheLibrarys)
{
    const InstanceCase& c = GetParam();
    const KeyedFile f = encryptOurs(20);
    const Bytes expected = expectedStream(f);
    ASSERT_EQ(expected.size(), f.encrypted.size());
    EXPECT_EQ(expected, c.libraryDecrypt(f.key, f.iv, f.encrypted));
    expectOursDecrypts(f, c.libraryEncrypt(f.key, f.iv, expected));
}

// The password entries key with the first K bytes of the pre-standard SHA-3 (Keccak) digest of the password, the
// digest size chosen by the key length (up to 28 bytes: 224 bits; 32: 256; 48: 384; more: 512), and a zero IV.
Bytes keyFromPassword(const std::string& password, std::size_t keySize)
{
    const auto digest = [&](auto hash) {
        Bytes out(hash.DigestSize());
        hash.CalculateDigest(out.data(), reinterpret_cast<const CryptoPP::byte*>(password.data()), password.size());
        return out;
    };
    Bytes key = keySize <= 28 ? digest(CryptoPP::Keccak_224())
        : keySize <= 32       ? digest(CryptoPP::Keccak_256())
        : keySize <= 48       ? digest(CryptoPP::Keccak_384())
                              : digest(CryptoPP::Keccak_512());
    if (key.size() < keySize) {
        // Only Threefish-1024 needs more than one digest; the rest of its key comes from the product's own
        // extension rule, whose first digest is checked here.
        std::vector<std::uint8_t> derived;
        EXPECT_TRUE(nimbral::cryptopp::internal::passwordToKey(
            derived, static_cast<std::int32_t>(keySize), nimbral::crypto::EHash::Sha3_512_Old, password.c_str())
                        .isOk());
        EXPECT_EQ(key, Bytes(derived.begin(), derived.begin() + static_cast<std::ptrdiff_t>(key.size())));
        return derived;
    }
    key.resize(keySize);
    return key;
}

TEST_P(LibraryCrossCheckTest, PasswordJobKeysWithTheRowsDigestAndAZeroIv)
{
    const InstanceCase& c = GetParam();
    const std::string password = std::string("pass phrase of ") + c.label;
    const Bytes data = patternBytes(300, 50);
    writeFile(dir.file("plain"), data);
    const JobOutcome outcome = encryptFile(c.alg, dir.file("plain"), dir.file("ours"), Secret::withPassword(password));
    ASSERT_TRUE(outcome.result.isOk()) << outcome.codes();

    const Bytes key = keyFromPassword(password, c.keySize);
    EXPECT_EQ(expectedPlainStream(c.alg, data, c.blockSize),
        c.libraryDecrypt(key, Bytes(c.ivSize, 0), readFile(dir.file("ours"))));
}

INSTANTIATE_TEST_SUITE_P(AllAlgorithms, LibraryCrossCheckTest, testing::ValuesIn(instanceCases()), caseName);

// ---- openssl ----

class OpensslCrossCheckTest : public CrossCheckBase
{
};

TEST_P(OpensslCrossCheckTest, OpensslDeciphersOurFileAndOurEngineReadsOpenssls)
{
    const InstanceCase& c = GetParam();
    if (!opensslAvailable())
        GTEST_SKIP() << "openssl is not installed: cross-check with openssl skipped";
    if (!opensslCipherAvailable(c.openssl, c.opensslLegacy))
        GTEST_SKIP() << "this openssl does not offer " << c.openssl << (c.opensslLegacy ? " (legacy provider)" : "")
                     << ": cross-check skipped";

    const KeyedFile f = encryptOurs(30);
    ASSERT_TRUE(opensslRun(true, c.openssl, c.opensslLegacy, bytesToHex(f.key), bytesToHex(f.iv), dir.file("ours"),
        dir.file("openssl-plain")));
    EXPECT_EQ(expectedStream(f), readFile(dir.file("openssl-plain")));

    writeFile(dir.file("stream"), expectedStream(f));
    ASSERT_TRUE(opensslRun(false, c.openssl, c.opensslLegacy, bytesToHex(f.key), bytesToHex(f.iv), dir.file("stream"),
        dir.file("openssl-enc")));
    expectOursDecrypts(f, readFile(dir.file("openssl-enc")));
}

INSTANTIATE_TEST_SUITE_P(OpensslAlgorithms, OpensslCrossCheckTest,
    testing::ValuesIn(casesWhere([](const InstanceCase& c) { return c.openssl != nullptr; })), caseName);

// ---- pycryptodome ----

class PycryptodomeCrossCheckTest : public CrossCheckBase
{
};

TEST_P(PycryptodomeCrossCheckTest, PycryptodomeDeciphersOurFileAndOurEngineReadsItsFile)
{
    const InstanceCase& c = GetParam();
    const auto python = pycryptodomePython();
    if (!python)
        GTEST_SKIP() << "python3 with pycryptodome (python3-pycryptodome) is not installed: cross-check skipped";

    const KeyedFile f = encryptOurs(40);
    ASSERT_TRUE(pycryptodomeRun(
        *python, c.pycryptodome, true, bytesToHex(f.key), bytesToHex(f.iv), dir.file("ours"), dir.file("py-plain")));
    EXPECT_EQ(expectedStream(f), readFile(dir.file("py-plain")));

    writeFile(dir.file("stream"), expectedStream(f));
    ASSERT_TRUE(pycryptodomeRun(
        *python, c.pycryptodome, false, bytesToHex(f.key), bytesToHex(f.iv), dir.file("stream"), dir.file("py-enc")));
    expectOursDecrypts(f, readFile(dir.file("py-enc")));
}

INSTANTIATE_TEST_SUITE_P(PycryptodomeAlgorithms, PycryptodomeCrossCheckTest,
    testing::ValuesIn(casesWhere([](const InstanceCase& c) { return c.pycryptodome != nullptr; })), caseName);

// ---- known answers ----

constexpr std::size_t kMaxVectorsPerSource = 6;

// The engine keys Threefish without a tweak, which is the all-zero tweak.
bool isZeroTweak(std::string text)
{
    for (const char* prefix : {"word64", "word32"})
        if (text.rfind(prefix, 0) == 0)
            text = text.substr(std::string(prefix).size());
    return text.find_first_not_of("0 ") == std::string::npos;
}

KnownAnswer mirrored(KnownAnswer v)
{
    for (Bytes* field : {&v.key, &v.plaintext, &v.ciphertext})
        std::reverse(field->begin(), field->end());
    return v;
}

// The records of a source that fit the algorithm: its key length, one block (or, for a stream cipher, its IV
// length), no tweak, and the library's default rounds unless the source names the rounds it needs.
std::vector<KnownAnswer> usableVectors(const InstanceCase& c, const KnownAnswerSource& source, const std::string& dir)
{
    using Kind = KnownAnswerSource::Kind;
    std::vector<KnownAnswer> all;
    if (source.kind == Kind::DatFile)
        all = readDatFile(dir + "/TestData/" + source.file);
    else if (source.kind == Kind::VectorFile)
        all = readVectorFile(dir + "/TestVectors/" + source.file);

    std::vector<KnownAnswer> out;
    for (const auto& v : all) {
        if (source.kind == Kind::VectorFile && v.name != source.recordName)
            continue;
        if (v.key.size() != c.keySize)
            continue;
        const auto rounds = v.otherFields.find("Rounds");
        if ((rounds == v.otherFields.end()) != (*source.rounds == '\0'))
            continue;
        if (rounds != v.otherFields.end() && rounds->second != source.rounds)
            continue;
        const auto tweak = v.otherFields.find("Tweak");
        if (tweak != v.otherFields.end() && !isZeroTweak(tweak->second))
            continue;
        if (v.otherFields.count("Seek64"))
            continue;
        if (c.isStream()) {
            const bool encrypt = v.test == "Encrypt" && !v.ciphertext.empty();
            const bool xorDigest = v.test == "EncryptXorDigest" && !v.ciphertextXorDigest.empty();
            if (v.iv.size() != c.ivSize || !(encrypt || xorDigest))
                continue;
        } else if (v.test != "Encrypt" || v.plaintext.size() != c.blockSize || v.ciphertext.size() != c.blockSize) {
            continue;
        }
        out.push_back(source.mirrored ? mirrored(v) : v);
        if (out.size() == kMaxVectorsPerSource)
            break;
    }
    return out;
}

// Generated keys and blocks for the reference computations.
std::vector<KnownAnswer> referenceVectors(const InstanceCase& c, KnownAnswerSource::Kind kind)
{
    std::vector<KnownAnswer> out;
    for (unsigned i = 0; i < 3; ++i) {
        KnownAnswer v;
        v.test = "Encrypt";
        v.key = patternBytes(c.keySize, 100 + i);
        v.plaintext = patternBytes(c.blockSize, 200 + i);
        v.ciphertext = kind == KnownAnswerSource::Kind::ReferenceRc5 ? referenceRc5Encrypt(v.key, v.plaintext)
                                                                     : referenceRc6Encrypt(v.key, v.plaintext);
        out.push_back(std::move(v));
    }
    return out;
}

KnownAnswer designersVector(nimbral::crypto::ESymAlg alg)
{
    const DesignersAnswer& answer = designersAnswer(alg);
    KnownAnswer v;
    v.test = "Encrypt";
    v.key = hexToBytes(answer.key);
    v.plaintext = hexToBytes(answer.plaintext);
    v.ciphertext = hexToBytes(answer.ciphertext);
    return v;
}

class KnownAnswerTest : public CrossCheckBase
{
protected:
    // CBC enciphers the first block as E(first plaintext block XOR IV). With IV = first block XOR P the engine's
    // first output block must be the vector's E(P).
    void checkBlockVector(const KnownAnswer& v)
    {
        const InstanceCase& c = GetParam();
        const std::size_t dataSize = c.blockSize > 56 ? c.blockSize - 56 : 1;
        const Bytes data(dataSize, 0);
        const Bytes firstBlock = [&] {
            Bytes stream = expectedPlainStream(c.alg, data, c.blockSize);
            stream.resize(c.blockSize);
            return stream;
        }();
        const Bytes iv = xorBytes(firstBlock, v.plaintext);
        writeFile(dir.file("plain"), data);
        const JobOutcome outcome = encryptFile(c.alg, dir.file("plain"), dir.file("enc"), Secret::withKey(v.key, iv));
        ASSERT_TRUE(outcome.result.isOk()) << outcome.codes();
        Bytes first = readFile(dir.file("enc"));
        first.resize(c.blockSize);
        EXPECT_EQ(bytesToHex(v.ciphertext), bytesToHex(first));
    }

    // The keystream is the file XOR the stream it enciphers; a file of zero data long enough for the vector yields
    // it from byte 0.
    void checkStreamVector(const KnownAnswer& v)
    {
        const InstanceCase& c = GetParam();
        const std::size_t seek = v.otherFields.count("Seek") ? std::stoul(v.otherFields.at("Seek")) : 0;
        const std::size_t needed = std::max<std::size_t>(57, seek + v.plaintext.size());
        const Bytes data(needed - 56, 0);
        writeFile(dir.file("plain"), data);
        const JobOutcome outcome = encryptFile(c.alg, dir.file("plain"), dir.file("enc"), Secret::withKey(v.key, v.iv));
        ASSERT_TRUE(outcome.result.isOk()) << outcome.codes();
        const Bytes keystream = xorBytes(readFile(dir.file("enc")), expectedPlainStream(c.alg, data, 0));
        ASSERT_EQ(needed, keystream.size());

        const Bytes part(keystream.begin() + static_cast<std::ptrdiff_t>(seek),
            keystream.begin() + static_cast<std::ptrdiff_t>(seek + v.plaintext.size()));
        const Bytes cipherText = xorBytes(part, v.plaintext);
        if (v.test == "Encrypt") {
            EXPECT_EQ(bytesToHex(v.ciphertext), bytesToHex(cipherText));
            return;
        }
        Bytes folded(v.ciphertextXorDigest.size(), 0);
        for (std::size_t i = 0; i < cipherText.size(); ++i)
            folded[i % folded.size()] ^= cipherText[i];
        EXPECT_EQ(bytesToHex(v.ciphertextXorDigest), bytesToHex(folded));
    }
};

TEST_P(KnownAnswerTest, FirstCipherBlockOrKeystreamMatchesTheVectors)
{
    const InstanceCase& c = GetParam();
    const auto dataDir = cryptoppDataDir();
    std::size_t checked = 0;
    bool filesMissing = false;
    for (const auto& source : c.knownAnswers) {
        std::vector<KnownAnswer> vectors;
        if (source.kind == KnownAnswerSource::Kind::ReferenceRc5
            || source.kind == KnownAnswerSource::Kind::ReferenceRc6) {
            vectors = referenceVectors(c, source.kind);
        } else if (source.kind == KnownAnswerSource::Kind::DesignersAnswer) {
            vectors = {designersVector(c.alg)};
        } else if (!dataDir) {
            filesMissing = true;
            continue;
        } else {
            vectors = usableVectors(c, source, *dataDir);
        }
        for (const auto& v : vectors) {
            SCOPED_TRACE(std::string(source.file) + " key " + bytesToHex(v.key));
            if (c.isStream())
                checkStreamVector(v);
            else
                checkBlockVector(v);
            ++checked;
        }
    }
    if (checked == 0 && filesMissing)
        GTEST_SKIP() << "libcrypto++-utils (/usr/share/crypto++) is not installed: known-answer check skipped";
    // A source that yields nothing for this algorithm would silently check nothing.
    EXPECT_GT(checked, 0u);
}

INSTANTIATE_TEST_SUITE_P(AlgorithmsWithVectors, KnownAnswerTest,
    testing::ValuesIn(casesWhere([](const InstanceCase& c) { return !c.knownAnswers.empty(); })), caseName);

} // namespace
