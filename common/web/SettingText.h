#pragma once

#include "err/Result.h"

#include <string>

namespace thisapp {

// Enciphers the text with Blowfish-448 in password mode (random header bytes on) and gives the whole
// encrypted-file output as upper-case hex. hex is changed only on success.
nimbral::gen::Result2 encryptSettingText(std::string& hex, std::string const& plain, std::string const& password);

// The reverse: {5,5} for text that is not hex; the decryptor's result otherwise ({5,4004} too short,
// {5,4003} another password or damaged text). plain is changed only on success.
nimbral::gen::Result2 decryptSettingText(std::string& plain, std::string const& hex, std::string const& password);

} // namespace thisapp
