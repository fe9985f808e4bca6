#pragma once

#include "BenchOptions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qvbench {

// encrypt|decrypt: one job through the job driver; prints its throughput on stdout, or the failure on stderr, and
// never a line into the output where that is one of these streams.
int runJobCommand(BenchOptions const& options);

// "<figure> MB/s" of plaintext, or a line that says why there is no figure: plainBytes is empty when the plaintext
// is not a regular file (a pipe, /dev/null) and its length cannot be read afterwards.
std::string speedLine(std::optional<std::uint64_t> plainBytes, double seconds);

} // namespace qvbench
