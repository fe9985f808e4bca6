#pragma once

// Keys and IVs typed as hexadecimal text: the check, the conversion to bytes and the display form.

#include "err/Result.h"

#include <QString>

#include <string>
#include <vector>

namespace thisapp {

// Checks UTF-8 text for pairs of hexadecimal digits; the six ASCII white-space characters are skipped anywhere,
// also between the two digits of a byte. {5,502} for a pair holding a non-digit, {5,501} for an odd digit count.
nimbral::gen::Result checkHexText(std::string const& text);

// Replaces bytes with the value of text, which must have passed checkHexText; the first digit of a pair is the
// high nibble. Returns {0,0}, or the failure of checkHexText with bytes left empty.
nimbral::gen::Result hexTextToBytes(std::vector<unsigned char>& bytes, std::string const& text);

// Two upper-case digits per byte, 16 pairs a line: a line feed after every 16th byte, a blank between the others.
QString bytesToHexText(std::vector<unsigned char> const& bytes);

} // namespace thisapp
