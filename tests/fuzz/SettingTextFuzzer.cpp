// The stored proxy password: any text comes back unchanged through encryptSettingText and
// decryptSettingText, and a stored text read from the settings file either deciphers (and then survives
// the round trip) or fails without touching the output.
//
// Layout: the mode (bit 0: the rest is a stored hex text, else a plain text), then the text.
#include "FuzzSupport.h"

#include "web/SettingText.h"

namespace {

char const kPassword[] = "fuzz settings password";

void checkRoundTrip(std::string const& plain)
{
    std::string hex;
    QV_FUZZ_CHECK(thisapp::encryptSettingText(hex, plain, kPassword).isOk());
    std::string back;
    QV_FUZZ_CHECK(thisapp::decryptSettingText(back, hex, kPassword).isOk());
    QV_FUZZ_CHECK(back == plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    bool const stored = (input.byte() & 1) != 0;
    std::string const text = input.rest();
    if (!stored) {
        checkRoundTrip(text);
        return 0;
    }
    std::string plain = "untouched";
    if (thisapp::decryptSettingText(plain, text, kPassword).isOk())
        checkRoundTrip(plain);
    else
        QV_FUZZ_CHECK(plain == "untouched");
    return 0;
}
