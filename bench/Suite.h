#pragma once

#include "BenchOptions.h"

namespace qvbench {

// suite: every algorithm (or the ones given) encrypted and decrypted through the job driver on a generated file,
// checked, and compared with the cipher through Crypto++ alone. One row per algorithm. The files go to a folder of
// their own under TMPDIR (else /dev/shm): a size whose files do not fit in the room there is refused before anything
// is written, and the folder goes when the suite ends, also by SIGINT or SIGTERM.
int runSuite(BenchOptions const& options);

} // namespace qvbench
