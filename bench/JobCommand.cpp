#include "JobCommand.h"

#include "Measure.h"

#include "thisapp/JobDriver.h"
#include "thisapp/JobOutputCallback.h"
#include "thisapp/SideFilesText.h"

#include <cstdio>
#include <sys/stat.h>

namespace qvbench {

namespace {

std::optional<std::uint64_t> regularFileSize(std::string const& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// What earlier jobs left beside the output, told on stderr in the driver's words and left alone.
void tellSideFiles(thisapp::SSideFiles const& found)
{
    for (thisapp::SNoticeSentence const& sentence : thisapp::sideFilesSentences(found))
        std::fprintf(stderr, "qv-bench: %s\n", thisapp::englishSentence(sentence).c_str());
}

// The driver's report after the job: the progress of putting the output in place is not shown.
class CSideFilesTeller : public thisapp::IJobOutputCallback
{
public:
    void onOutputSaving(float) override { }
    void onSideFilesFound(thisapp::SSideFiles const& found) override { tellSideFiles(found); }
};

} // namespace

std::string speedLine(std::optional<std::uint64_t> plainBytes, double seconds)
{
    if (!plainBytes)
        return "no MB/s figure: the plaintext is not a regular file, so its length is unknown";
    if (*plainBytes == 0)
        return "no MB/s figure: the plaintext is empty";
    if (seconds <= 0.0)
        return "no MB/s figure: the job took no measurable time";
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.1f MB/s", megabytesPerSecond(*plainBytes, seconds));
    return figure;
}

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

    // What earlier jobs left beside the output is told before the job, as the check found it, and again after it,
    // whatever the outcome, as the job found it. A refusal is the job's own to report.
    thisapp::SSideFiles before;
    (void)thisapp::checkJobFiles(data, &before);
    tellSideFiles(before);
    CSideFilesTeller teller;
    Timed const timed = runJob(data, &teller);
    if (timed.result.isSet()) {
        std::fprintf(stderr, "qv-bench: %s\n", describe(timed.result, data.encrypt, data.passwordMode).c_str());
        return 1;
    }
    // Plaintext bytes per second in both directions.
    std::string const line = speedLine(regularFileSize(data.encrypt ? options.input : options.output), timed.seconds);
    std::printf("%s\n", line.c_str());
    return 0;
}

} // namespace qvbench
