#pragma once

#include "thisapp/EncryptData.h"

namespace thisapp::internal {

// Overwrites and empties the password, key and IV of a job record, so no copy outlives the job.
void wipeJobSecrets(SEncryptData& job);

} // namespace thisapp::internal
