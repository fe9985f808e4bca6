#pragma once

#include "err/Result.h"

namespace nimbral::file::codes {

// Program codes (category 5) returned by the text and properties readers.
constexpr gen::Result InvalidArgument{5, 5};
constexpr gen::Result EmptyFileName{5, 40};
constexpr gen::Result NotAFile{5, 41};
constexpr gen::Result OpenFailed{5, 42};
constexpr gen::Result ReadFailed{5, 45};
constexpr gen::Result AlreadyOpen{5, 54};
constexpr gen::Result NotOpen{5, 104};
constexpr gen::Result SeekFailed{5, 204};
constexpr gen::Result DecoderFailed{5, 205};

} // namespace nimbral::file::codes
