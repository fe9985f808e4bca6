// The decryptor over files whose header carries a valid check value for any announced length, so that the
// length checks behind it are reached: a length beyond the file, a last block cut short, bytes after the
// data. The file is built here from the format's definition and enciphered with the bare library cipher.
//
// Layout: algorithm selector, flags (bits 0-1: chunk length, bit 2: length given in full), the announced
// length (8 bytes in full, else 1 signed byte added to the body length), the end change (bit 7: append,
// else cut; bits 0-5: how many bytes), then the body.
#include "DecryptSupport.h"
#include "FuzzSupport.h"

namespace {

constexpr std::uint64_t kHeaderSize = 56;

std::string forgedHeader(qvfuzz::SFuzzAlg const& alg, std::uint64_t dataSize)
{
    std::string header(kHeaderSize, '\0');
    header[0] = 2; // version
    header.replace(2, 32, qvfuzz::referenceCheckValue(alg.alg, dataSize));
    for (int i = 0; i < 8; ++i)
        header[40 + i] = static_cast<char>(dataSize >> (8 * i));
    return header;
}

std::uint64_t roundUp(std::uint64_t length, std::uint64_t block)
{
    return block == 0 ? length : (length + block - 1) / block * block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    qvfuzz::SFuzzAlg const& alg = qvfuzz::pickAlg(input.byte());
    std::uint8_t const flags = input.byte();
    std::uint64_t const bufferSize = qvfuzz::pickBufferSize(flags);
    bool const fullLength = (flags & 4) != 0;
    std::uint64_t const lengthField = fullLength ? input.u64() : input.byte();
    std::uint8_t const endChange = input.byte();
    std::string const body = input.rest();
    std::uint64_t const dataSize
        = fullLength ? lengthField : body.size() + static_cast<std::uint64_t>(static_cast<std::int8_t>(lengthField));

    std::string file = qvfuzz::libraryCipher(alg, forgedHeader(alg, dataSize) + body, true);
    std::size_t const changeBy = endChange & 0x3F;
    if (endChange & 0x80)
        file.append(changeBy, '\x5A');
    else
        file.resize(file.size() - std::min(changeBy, file.size()));

    qvfuzz::SOutcome const expected = qvfuzz::expectedDecryption(alg, file);
    // While the header's blocks are whole, only the lengths decide.
    std::uint64_t const length = file.size();
    if (length >= roundUp(kHeaderSize, alg.blockSize)) {
        bool const fits = length - kHeaderSize >= dataSize && roundUp(kHeaderSize + dataSize, alg.blockSize) <= length;
        QV_FUZZ_CHECK(expected.code == (fits ? nimbral::gen::Result{} : nimbral::gen::Result{5, 4005}));
        // Data within what was enciphered here is the body and its zero fill.
        std::uint64_t const enciphered = roundUp(kHeaderSize + body.size(), alg.blockSize) - kHeaderSize;
        if (fits && dataSize <= enciphered) {
            std::string padded = body;
            padded.resize(enciphered, '\0');
            QV_FUZZ_CHECK(expected.plain == padded.substr(0, dataSize));
        }
    }
    std::string const path = qvfuzz::writeScratchFile("forged", file);
    qvfuzz::checkSameOutcome(qvfuzz::decryptFileWithProgram(alg, path, bufferSize), expected);
    return 0;
}
