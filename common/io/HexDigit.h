#pragma once

namespace nimbral::io {

// The value of a hexadecimal digit ('0'-'9', 'A'-'F', 'a'-'f'), or -1 for any other character.
int hexDigitValue(int c);

} // namespace nimbral::io
