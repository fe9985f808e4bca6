#pragma once

#include "BenchOptions.h"

namespace qvbench {

// encrypt|decrypt: one job through the job driver; prints its throughput, or the failure on stderr.
int runJobCommand(BenchOptions const& options);

} // namespace qvbench
