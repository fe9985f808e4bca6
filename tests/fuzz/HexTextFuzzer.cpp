// The hex text stream against a decoder written here from its rules: white space anywhere, digits in
// pairs, a bad pair refuses the whole text, a lone last digit is ignored; a read for no more bytes than
// remain gives them all with true, a read for more gives the rest with false.
//
// Layout: the read length selector, then the text up to the first NUL byte.
#include "FuzzSupport.h"

#include "io/IStreamHexText.h"

#include <optional>
#include <vector>

namespace {

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of a valid text; nothing for a text with a bad pair.
std::optional<std::string> decoded(std::string const& text)
{
    std::string bytes;
    int high = -2; // -2: no digit of the pair taken yet
    for (char c : text) {
        if (isSpace(c))
            continue;
        if (high == -2) {
            high = digitValue(c);
            continue;
        }
        int const low = digitValue(c);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        high = -2;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    long const readLength = 1 + input.byte() % 20;
    std::string const text = input.untilNul();

    nimbral::io::internal::IStreamHexText<char> stream;
    nimbral::gen::Result const set = stream.setText(text.c_str());
    std::optional<std::string> const expected = decoded(text);
    if (!expected) {
        QV_FUZZ_CHECK(set == (nimbral::gen::Result{5, 5}));
        QV_FUZZ_CHECK(stream.size() == 0 && stream.isEnd());
        return 0;
    }
    QV_FUZZ_CHECK(set.isOk());
    QV_FUZZ_CHECK(stream.size() == static_cast<long>(expected->size()));

    std::vector<char> buffer(static_cast<std::size_t>(readLength));
    std::string delivered;
    for (;;) {
        long const left = static_cast<long>(expected->size() - delivered.size());
        long got = -1;
        bool const ok = stream.read(buffer.data(), readLength, got);
        QV_FUZZ_CHECK(ok == (readLength <= left));
        // A failed read at the very end may leave the count as it was.
        if (ok || left > 0)
            QV_FUZZ_CHECK(got == std::min(readLength, left));
        if (got > 0)
            delivered.append(buffer.data(), static_cast<std::size_t>(got));
        if (!ok)
            break;
    }
    QV_FUZZ_CHECK(delivered == *expected);
    long got = 0;
    QV_FUZZ_CHECK(!stream.read(buffer.data(), readLength, got) && got == 0);
    return 0;
}
