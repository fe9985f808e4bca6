#include "JobCommand.h"

#include "Measure.h"

#include "thisapp/FileHelpers.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/JobDriver.h"
#include "thisapp/JobOutputCallback.h"
#include "thisapp/SideFilesText.h"

#include <QString>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace qvbench {

namespace {

std::optional<std::uint64_t> regularFileSize(std::string const& path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// Whether fd is the file, device or pipe the output path leads to (/dev/stdout, or a redirect to the output file).
bool isTheOutput(int fd, std::string const& output)
{
    using thisapp::internal::SFileId;
    struct stat stream = {};
    struct stat target = {};
    return ::fstat(fd, &stream) == 0 && ::stat(output.c_str(), &target) == 0
        && SFileId::fromStat(stream) == SFileId::fromStat(target);
}

// Where the command's own lines go: the speed line to stdout, notices and failures to stderr, each to the other
// stream where its own is the output, and nowhere where both are, so that no line of ours lands in the output.
struct SReportStreams
{
    std::FILE* speed = nullptr;
    std::FILE* notices = nullptr;
};

SReportStreams reportStreams(std::string const& output)
{
    std::FILE* const out = isTheOutput(STDOUT_FILENO, output) ? nullptr : stdout;
    std::FILE* const err = isTheOutput(STDERR_FILENO, output) ? nullptr : stderr;
    return {out != nullptr ? out : err, err != nullptr ? err : out};
}

void say(std::FILE* stream, std::string const& line)
{
    if (stream != nullptr)
        std::fprintf(stream, "%s\n", line.c_str());
}

// What earlier jobs left beside the output, told in the driver's words and left alone.
void tellSideFiles(std::FILE* stream, thisapp::SSideFiles const& found)
{
    for (thisapp::SNoticeSentence const& sentence : thisapp::sideFilesSentences(found))
        say(stream, "qv-bench: " + thisapp::englishSentence(sentence));
}

// The driver's report after the job: the progress of putting the output in place is not shown, but a wait for
// another's lock on the output is, as the window shows it; how the output was put in place, where the user is to know
// it, is told.
class CSideFilesTeller : public thisapp::IJobOutputCallback
{
public:
    explicit CSideFilesTeller(std::FILE* stream)
        : m_stream(stream)
    { }
    void onOutputSaving(float) override { }
    void onOutputWaiting(thisapp::ELockHolder holder) override
    {
        say(m_stream, std::string("qv-bench: ") + thisapp::outputWaitText(holder));
    }
    void onSideFilesFound(thisapp::SSideFiles const& found) override { tellSideFiles(m_stream, found); }
    void onOutputNotice(thisapp::EOutputNotice notice) override
    {
        say(m_stream, std::string("qv-bench: ") + thisapp::outputNoticeText(notice));
    }

private:
    std::FILE* m_stream;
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

    // The job makes no folder: the output's missing folders are made first, the way the window makes them, and stay
    // whatever follows. Where they cannot be made, the check below says why.
    thisapp::createDirForFile(QString::fromStdString(options.output));

    // What earlier jobs left beside the output is told before the job, as the check found it, and again after it,
    // whatever the outcome, as the job found it. The check's refusal ends the command as it refuses a window's job
    // (an output another job or program writes right now among them).
    // Looked at before the job: a job into a pipe or device writes that very stream, and one in place the file.
    SReportStreams const streams = reportStreams(options.output);
    thisapp::SSideFiles before;
    nimbral::gen::Result2 const refused = thisapp::checkJobFiles(data, &before);
    if (refused.isSet()) {
        say(streams.notices, "qv-bench: " + describe(refused, data.encrypt, data.passwordMode));
        return 1;
    }
    tellSideFiles(streams.notices, before);
    CSideFilesTeller teller(streams.notices);
    Timed const timed = runJob(data, &teller);
    if (timed.result.isSet()) {
        say(streams.notices, "qv-bench: " + describe(timed.result, data.encrypt, data.passwordMode));
        return 1;
    }
    // Plaintext bytes per second in both directions.
    say(streams.speed, speedLine(regularFileSize(data.encrypt ? options.input : options.output), timed.seconds));
    return 0;
}

} // namespace qvbench
