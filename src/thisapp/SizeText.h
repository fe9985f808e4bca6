#pragma once

#include <cstdint>
#include <string>

namespace thisapp {

// A size as every window, log line and qv-bench line writes it: binary units from the largest one used down to
// bytes, each lower unit written even when zero ("0B", "1023B", "1KB 512B", "1MB 0KB 0B"); gigabytes are not reduced
// further ("4096GB 0MB 0KB 0B"). Plain decimal digits without grouping and the same unit letters in every language,
// so one file's size reads the same wherever it is shown.
std::string sizeText(std::uint64_t bytes);

} // namespace thisapp
