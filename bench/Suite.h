#pragma once

#include "BenchOptions.h"

namespace qvbench {

// suite: every algorithm (or the ones given) encrypted and decrypted through the job driver on a generated file,
// checked, and compared with the cipher through Crypto++ alone. One row per algorithm.
int runSuite(BenchOptions const& options);

} // namespace qvbench
