/*
 * Gives the decryptor fuzz targets a fixed key and IV for each decryptable algorithm and runs the
 * program's encryptor and decryptor over bytes or a file. It also works out, from the format
 * alone, what a decryptor must answer. expectedDecryption deciphers the file with the bare library
 * cipher through libraryCipher, reads the announced length, compares the check value from
 * referenceCheckValue and applies the length rules. checkSameOutcome then requires the program's
 * result to equal that answer.
 */
#include "DecryptSupport.h"

#include "FuzzSupport.h"

#include "crypto/AlgInfo.h"
#include "crypto/EncryptedDataHeader.h"
#include "crypto/StoredFormatConstants.h"
#include "crypto/engine/cryptopp/DecryptorFactory.h"
#include "crypto/engine/cryptopp/EncryptorFactory.h"
#include "crypto/engine/instances/Instances.h"
#include "io/IStreamBytes.h"
#include "io/IStreamFile.h"
#include "io/OStreamBytes.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/keccak.h>

#include <cstdio>
#include <memory>

namespace qvfuzz {

namespace {

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using nimbral::cryptopp::internal::kEncryptedDataHeaderSize;

// Collects what the decryptor writes.
class Collector : public nimbral::io::internal::IOStream<char>
{
public:
    // Appends what the producer hands over; a null buffer or a length of zero or less counts as
    // nothing written and returns 0.
    long write(char const* data, long len) override
    {
        if (data == nullptr || len <= 0)
            return 0;
        bytes.append(data, static_cast<std::size_t>(len));
        return len;
    }
    nimbral::gen::Result lastError() override { return {}; }

    std::string bytes;
};

// Byte i is seed + 31·i cut to 8 bits, so seed 7 gives 7, 38, 69, 100, ... and the key and IV are
// fixed without being one repeated byte.
Bytes pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + 31 * i);
    return bytes;
}

// One entry per algorithm in the decryptor table, in that order; key and IV lengths come from
// AlgInfo, with seed 7 for the key and 3 for the IV.
std::vector<SFuzzAlg> makeAlgs()
{
    std::vector<SFuzzAlg> algs;
    for (ESymAlg const alg : nimbral::cryptopp::internal::decryptorAlgorithms()) {
        auto const info = nimbral::cryptopp::AlgInfo().getAlgInfo(alg);
        algs.push_back({alg, info.blockSize, pattern(static_cast<std::size_t>(info.keySize), 7),
            pattern(static_cast<std::size_t>(info.ivSize), 3)});
    }
    return algs;
}

// Rounds up to whole blocks, e.g. 57 with block 16 gives 64; block 0, a stream cipher, leaves the
// length as it is.
std::uint64_t roundUp(std::uint64_t length, std::uint64_t block)
{
    return block == 0 ? length : (length + block - 1) / block * block;
}

} // namespace

SFuzzAlg const& pickAlg(std::uint8_t selector)
{
    // Built on the first call and kept for the process, so the returned reference stays valid; the
    // selector wraps around the number of algorithms.
    static std::vector<SFuzzAlg> const algs = makeAlgs();
    return algs[selector % algs.size()];
}

std::uint64_t pickBufferSize(std::uint8_t selector)
{
    static std::uint64_t const sizes[] = {32768, 8, 100, 4096};
    return sizes[selector % 4];
}

std::string encryptWithProgram(SFuzzAlg const& alg, std::string const& plain, std::uint64_t bufferSize)
{
    nimbral::crypto::ISymmetricEncryptor* created = nullptr;
    nimbral::cryptopp::CEncryptorFactory().createEncryptor(ECryptoLib::CryptoPP, alg.alg, &created);
    std::unique_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor(created);
    QV_FUZZ_CHECK(encryptor != nullptr);
    nimbral::io::IStreamBytes in;
    in.setBytes(std::vector<char>(plain.begin(), plain.end()));
    Collector out;
    QV_FUZZ_CHECK(encryptor->encryptWithKey(&in, &out, alg.key, alg.iv, bufferSize, 1000, false, nullptr, 0).isOk());
    return out.bytes;
}

SOutcome decryptFileWithProgram(SFuzzAlg const& alg, std::string const& path, std::uint64_t bufferSize)
{
    nimbral::crypto::ISymmetricDecryptor* created = nullptr;
    nimbral::cryptopp::CDecryptorFactory().createDecryptor(ECryptoLib::CryptoPP, alg.alg, &created);
    std::unique_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor(created);
    QV_FUZZ_CHECK(decryptor != nullptr);
    nimbral::io::IStreamFile in;
    QV_FUZZ_CHECK(in.open(path.c_str()).isOk());
    Collector out;
    nimbral::gen::Result2 const r = decryptor->decryptWithKey(&in, &out, alg.key, alg.iv, bufferSize, 1000, nullptr, 0);
    // Both the code and whatever the decryptor wrote are returned, so checkSameOutcome can demand
    // no output on refusal.
    return {r.primary, out.bytes};
}

std::string libraryCipher(SFuzzAlg const& alg, std::string const& data, bool encrypt)
{
    using nimbral::cryptopp::internal::findDecryptorRow;
    using nimbral::cryptopp::internal::findEncryptorRow;
    std::unique_ptr<CryptoPP::SymmetricCipher> cipher(
        encrypt ? findEncryptorRow(alg.alg)->createCipher() : findDecryptorRow(alg.alg)->createCipher());
    cipher->SetKeyWithIV(alg.key.data(), alg.key.size(), alg.iv.data(), alg.iv.size());
    std::string padded = data;
    // Zero fill to whole blocks: 70 bytes with 16-byte blocks become 80, and the result is 80
    // bytes long.
    padded.resize(roundUp(data.size(), alg.blockSize), '\0');
    std::string result(padded.size(), '\0');
    cipher->ProcessData(reinterpret_cast<CryptoPP::byte*>(result.data()),
        reinterpret_cast<CryptoPP::byte const*>(padded.data()), padded.size());
    return result;
}

std::string referenceCheckValue(ESymAlg alg, std::uint64_t dataSize)
{
    // The digest covers all 256 bytes: the algorithm identifier in bytes 0-3 and the announced
    // length in bytes 4-11, both little-endian, then the check text from byte 12 and zeros after
    // it.
    std::uint8_t block[256] = {};
    auto const id = static_cast<std::uint32_t>(alg);
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<std::uint8_t>(id >> (8 * i));
    for (int i = 0; i < 8; ++i)
        block[4 + i] = static_cast<std::uint8_t>(dataSize >> (8 * i));
    std::copy(nimbral::cryptopp::internal::kHeaderCheckText,
        nimbral::cryptopp::internal::kHeaderCheckText + nimbral::cryptopp::internal::kHeaderCheckTextSize, block + 12);
    std::string digest(32, '\0');
    CryptoPP::Keccak_256().CalculateDigest(reinterpret_cast<CryptoPP::byte*>(digest.data()), block, sizeof block);
    return digest;
}

SOutcome expectedDecryption(SFuzzAlg const& alg, std::string const& file)
{
    std::uint64_t const length = file.size();
    if (length == 0)
        return {{}, {}};
    if (length < kEncryptedDataHeaderSize)
        return {{5, 4004}, {}};
    // The whole file is deciphered at once, but only the header and the announced data are read
    // from the result, so bytes past the data never change the answer.
    std::string const plain = libraryCipher(alg, file, false);
    std::uint64_t dataSize = 0;
    for (int i = 0; i < 8; ++i)
        dataSize |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(plain[40 + i])) << (8 * i);
    if (plain.compare(2, 32, referenceCheckValue(alg.alg, dataSize)) != 0)
        return {{5, 4003}, {}};
    // The length checks run in order: data reaching past the file, then a last block cut short.
    // With 16-byte blocks and 10 announced bytes, a 70-byte file passes the first check (70 − 56 ≥
    // 10) but fails the second because roundUp(66, 16) = 80.
    if (length - kEncryptedDataHeaderSize < dataSize)
        return {{5, 4005}, {}};
    if (roundUp(kEncryptedDataHeaderSize + dataSize, alg.blockSize) > length)
        return {{5, 4005}, {}};
    return {{}, plain.substr(kEncryptedDataHeaderSize, dataSize)};
}

void checkSameOutcome(SOutcome const& got, SOutcome const& expected)
{
    // Prints both codes and plaintext sizes first, since a failed check reports only its condition
    // text.
    if (!(got.code == expected.code) || got.plain.size() != expected.plain.size()) {
        std::fprintf(stderr, "decryptor: {%d,%d} with %zu bytes; expected {%d,%d} with %zu bytes\n", got.code.category,
            got.code.code, got.plain.size(), expected.code.category, expected.code.code, expected.plain.size());
    }
    QV_FUZZ_CHECK(got.code == expected.code);
    QV_FUZZ_CHECK(got.plain == expected.plain);
}

} // namespace qvfuzz
