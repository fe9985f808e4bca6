#include "JobCommand.h"

#include "Measure.h"

#include <cstdio>
#include <sys/stat.h>

namespace qvbench {

namespace {

std::uint64_t fileSize(std::string const& path)
{
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

} // namespace

int runJobCommand(BenchOptions const& options)
{
    thisapp::SEncryptData data;
    data.encrypt = options.command == Command::Encrypt;
    data.inputPath = options.input;
    data.outputPath = options.output;
    data.alg = {nimbral::crypto::ECryptoLib::CryptoPP, options.algs.front()};
    data.passwordMode = options.password.has_value();
    data.password = options.password.value_or("");
    data.key = options.key;
    data.iv = options.iv;
    data.randomHeader = options.randomHeader;
    // The benchmark replaces its output as it always did; the driver still keeps the old file until the job succeeds.
    data.rewriteOutput = true;

    Timed const timed = runJob(data);
    if (timed.result.isSet()) {
        std::fprintf(stderr, "qv-bench: %s\n", describe(timed.result, data.encrypt).c_str());
        return 1;
    }
    // Plaintext bytes per second in both directions.
    std::uint64_t const plainBytes = fileSize(data.encrypt ? options.input : options.output);
    std::printf("%.1f MB/s\n", megabytesPerSecond(plainBytes, timed.seconds));
    return 0;
}

} // namespace qvbench
