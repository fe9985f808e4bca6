#include "mainwindow/JobSecrets.h"

#include <cstddef>

namespace thisapp::internal {

namespace {

// Writes through a volatile pointer so the stores are not dropped as dead before the release.
void overwrite(void* data, std::size_t size)
{
    auto* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

} // namespace

void wipeJobSecrets(SEncryptData& job)
{
    overwrite(job.password.data(), job.password.size());
    job.password.clear();
    job.password.shrink_to_fit();
    overwrite(job.key.data(), job.key.size());
    job.key.clear();
    job.key.shrink_to_fit();
    overwrite(job.iv.data(), job.iv.size());
    job.iv.clear();
    job.iv.shrink_to_fit();
}

} // namespace thisapp::internal
