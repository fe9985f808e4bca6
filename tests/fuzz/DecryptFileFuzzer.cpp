// The decryptor over a file. The input is either an encrypted file as it is, or a plaintext that the program
// encrypts and the input then damages in one place (a flipped byte, a cut, bytes appended). Either way the
// decryptor must accept with exactly the plaintext the format holds, or refuse with the code the format
// calls for, as an independent reading through the bare library cipher shows.
//
// Layout: algorithm selector, flags (bit 0: plaintext mode, bits 1-2: chunk length), then in plaintext mode
// damage kind, damage position (2 bytes), damage value, and the plaintext; otherwise the file bytes.
#include "DecryptSupport.h"
#include "FuzzSupport.h"

namespace {

enum EDamage : std::uint8_t
{
    None,
    FlipByte,
    Cut,
    Append,
};

std::string damaged(std::string file, std::uint8_t kind, std::uint16_t position, std::uint8_t value)
{
    switch (kind % 4) {
    case FlipByte:
        if (!file.empty())
            file[position % file.size()] ^= static_cast<char>(value | 1);
        break;
    case Cut:
        file.resize(position % (file.size() + 1));
        break;
    case Append:
        file.append(position % 64, static_cast<char>(value));
        break;
    default:
        break;
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    qvfuzz::SFuzzAlg const& alg = qvfuzz::pickAlg(input.byte());
    std::uint8_t const flags = input.byte();
    std::uint64_t const bufferSize = qvfuzz::pickBufferSize(flags >> 1);

    std::string file;
    bool intact = false;
    std::string plain;
    if (flags & 1) {
        std::uint8_t const kind = input.byte();
        std::uint16_t const position = input.u16();
        std::uint8_t const value = input.byte();
        plain = input.rest();
        std::string const encrypted = qvfuzz::encryptWithProgram(alg, plain, bufferSize);
        // Bytes appended to a whole file lie beyond its data and are never read; an empty plaintext gives an
        // empty file, which they would turn into a file too short for a header.
        intact = kind % 4 == None || (kind % 4 == Append && !encrypted.empty());
        file = damaged(encrypted, kind, position, value);
    } else {
        file = input.rest();
    }

    qvfuzz::SOutcome const expected = qvfuzz::expectedDecryption(alg, file);
    if (intact) {
        QV_FUZZ_CHECK(expected.code.isOk());
        QV_FUZZ_CHECK(expected.plain == plain);
    }
    std::string const path = qvfuzz::writeScratchFile("encrypted", file);
    qvfuzz::checkSameOutcome(qvfuzz::decryptFileWithProgram(alg, path, bufferSize), expected);
    return 0;
}
