#include "Suite.h"

#include "Measure.h"

#include "crypto/Names.h"
#include "crypto/SymAlgCatalogue.h"
#include "crypto/engine/instances/Instances.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pthread.h>
#include <random>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <thread>
#include <vector>

namespace qvbench {

namespace {

namespace fs = std::filesystem;
using nimbral::crypto::ESymAlg;

// tmpfs when there is one, so that the files cost memory copies and not disk time.
fs::path scratchFolder()
{
    if (char const* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0')
        return tmp;
    if (fs::is_directory("/dev/shm"))
        return "/dev/shm";
    return fs::temp_directory_path();
}

// The suite's scratch folder under parent, removed with everything in it when the suite ends, and also when SIGINT or
// SIGTERM ends the process (Ctrl-C, kill): a stopped run must not leave files of the measured size in tmpfs, where
// they hold memory until someone finds them. The two signals are blocked in the suite's threads meanwhile (the job's
// threads inherit that) and a thread of the folder's own waits for them.
class ScratchFolder
{
public:
    explicit ScratchFolder(fs::path const& parent)
    {
        sigset_t ending = endingSignals();
        sigaddset(&ending, kStop);
        pthread_sigmask(SIG_BLOCK, &ending, &m_oldMask);
        std::string pattern = (parent / "qv-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_path = pattern;
        m_watcher = std::thread([path = m_path] { watch(path); });
    }

    ~ScratchFolder()
    {
        if (m_watcher.joinable()) {
            pthread_kill(m_watcher.native_handle(), kStop);
            m_watcher.join();
        }
        removeAll(m_path);
        pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
    }

    ScratchFolder(ScratchFolder const&) = delete;
    ScratchFolder& operator=(ScratchFolder const&) = delete;

    // Empty where the folder could not be made.
    fs::path const& path() const { return m_path; }

private:
    // Sent by the destructor to the watching thread alone: the suite has ended by itself.
    static constexpr int kStop = SIGUSR2;

    static sigset_t endingSignals()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        return set;
    }

    // The job's threads may still be writing into the folder: whatever they add meanwhile goes in another round.
    static void removeAll(fs::path const& path)
    {
        std::error_code error;
        for (int round = 0; round < 100 && !path.empty() && fs::exists(path, error); ++round)
            fs::remove_all(path, error);
    }

    static void watch(fs::path const& path)
    {
        sigset_t waited = endingSignals();
        sigaddset(&waited, kStop);
        int signal = 0;
        if (sigwait(&waited, &signal) != 0 || signal == kStop)
            return;
        removeAll(path);
        // The process ends as the signal ends it where nobody catches it, so the caller sees which one it was.
        std::signal(signal, SIG_DFL);
        sigset_t const ending = endingSignals();
        pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
        std::raise(signal);
    }

    sigset_t m_oldMask{};
    fs::path m_path;
    std::thread m_watcher;
};

// The most the suite holds in its folder at once: the input, the ciphertext and the decrypted copy, and from the
// second run on the new output of a job beside the one it replaces; a file's header and padding add less than a page.
std::uint64_t roomNeeded(std::uint64_t bytes, int repeat)
{
    return bytes * (repeat > 1 ? 4 : 3) + 4 * 4096;
}

// The bytes an unprivileged process may still write under folder; nothing where the file system gives no figures
// (ramfs), or none can be had.
std::optional<std::uint64_t> freeRoom(fs::path const& folder)
{
    struct statvfs room = {};
    if (::statvfs(folder.c_str(), &room) != 0 || room.f_blocks == 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
}

// Written and compared in pieces, so the suite's own memory does not grow with the file.
constexpr std::size_t kPiece = 1u << 20;

void writeInput(fs::path const& path, std::uint64_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 gen(804);
    std::vector<std::uint64_t> piece(kPiece / sizeof(std::uint64_t));
    for (std::uint64_t done = 0; done < bytes; done += kPiece) {
        for (auto& word : piece)
            word = gen();
        out.write(reinterpret_cast<char const*>(piece.data()),
            static_cast<std::streamsize>(std::min<std::uint64_t>(kPiece, bytes - done)));
    }
}

bool sameContent(fs::path const& a, fs::path const& b)
{
    if (fs::file_size(a) != fs::file_size(b))
        return false;
    std::ifstream inA(a, std::ios::binary);
    std::ifstream inB(b, std::ios::binary);
    std::vector<char> pieceA(kPiece);
    std::vector<char> pieceB(kPiece);
    while (inA && inB) {
        inA.read(pieceA.data(), kPiece);
        inB.read(pieceB.data(), kPiece);
        if (inA.gcount() != inB.gcount() || !std::equal(pieceA.begin(), pieceA.begin() + inA.gcount(), pieceB.begin()))
            return false;
    }
    return true;
}

struct Best
{
    double seconds = 0.0;
    nimbral::gen::Result2 result;
};

template <class Run>
Best bestOf(int repeat, Run run)
{
    Best best;
    for (int i = 0; i < repeat; ++i) {
        Timed const timed = run();
        if (timed.result.isSet())
            return {0.0, timed.result};
        if (i == 0 || timed.seconds < best.seconds)
            best.seconds = timed.seconds;
    }
    return best;
}

long peakResidentKiB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int runSuite(BenchOptions const& options)
{
    std::vector<ESymAlg> algs = options.algs;
    if (algs.empty())
        algs = nimbral::cryptopp::internal::encryptorAlgorithms();
    for (ESymAlg alg : algs) {
        if (nimbral::cryptopp::internal::findEncryptorRow(alg) == nullptr
            || nimbral::cryptopp::internal::findDecryptorRow(alg) == nullptr) {
            std::fprintf(stderr, "qv-bench: no engine for algorithm %d\n", static_cast<int>(alg));
            return 2;
        }
    }

    fs::path const parent = scratchFolder();
    std::uint64_t const bytes = options.sizeMiB << 20;
    std::uint64_t const needed = roomNeeded(bytes, options.repeat);
    if (std::optional<std::uint64_t> const room = freeRoom(parent); room && *room < needed) {
        std::fprintf(stderr,
            "qv-bench: --size-mib %llu with --repeat %d needs %llu MiB in %s, which has %llu MiB free; give a smaller "
            "size, or set TMPDIR to a folder with more room\n",
            static_cast<unsigned long long>(options.sizeMiB), options.repeat,
            static_cast<unsigned long long>((needed + (1u << 20) - 1) >> 20), parent.c_str(),
            static_cast<unsigned long long>(*room >> 20));
        return 2;
    }
    ScratchFolder const scratch(parent);
    if (scratch.path().empty()) {
        std::fprintf(stderr, "qv-bench: cannot create a folder under %s\n", parent.c_str());
        return 2;
    }
    fs::path const& folder = scratch.path();
    writeInput(folder / "plain", bytes);

    double copy = 0.0;
    for (int i = 0; i < options.repeat && copy >= 0.0; ++i) {
        double const seconds = copySeconds((folder / "plain").string(), (folder / "copy").string());
        copy = i == 0 || seconds < 0.0 ? seconds : std::min(copy, seconds);
    }
    fs::remove(folder / "copy");
    if (copy < 0.0) {
        std::fprintf(stderr, "qv-bench: cannot copy a file in %s\n", folder.c_str());
        return 2;
    }
    double const copyRate = megabytesPerSecond(bytes, copy);

    std::printf("# %llu MiB in %s, best of %d; MB/s of plaintext; raw = Crypto++ alone, same mode, 32768-byte "
                "chunks, in memory; copy = %.1f MB/s, a plain file copy in 1 MiB blocks in the same folder; "
                "lim = min(raw, copy)\n",
        static_cast<unsigned long long>(options.sizeMiB), folder.c_str(), options.repeat, copyRate);
    std::printf("%-5s %-15s %9s %9s %9s %9s %7s %7s %7s %7s  %s\n", "id", "name", "enc", "dec", "raw-enc", "raw-dec",
        "enc/raw", "dec/raw", "enc/lim", "dec/lim", "check");

    int failures = 0;
    for (ESymAlg alg : algs) {
        nimbral::crypto::SSymAlgRow const* row = nimbral::crypto::findSymAlgRow(alg);
        thisapp::SEncryptData data;
        data.alg = {nimbral::crypto::ECryptoLib::CryptoPP, alg};
        data.passwordMode = false;
        data.key.assign(static_cast<std::size_t>(row->keySize), 0x42);
        data.iv.assign(static_cast<std::size_t>(row->ivSize), 0x24);
        // Every repetition writes over the output of the one before.
        data.rewriteOutput = true;

        data.encrypt = true;
        data.inputPath = (folder / "plain").string();
        data.outputPath = (folder / "cipher").string();
        Best const enc = bestOf(options.repeat, [&] { return runJob(data); });
        data.encrypt = false;
        data.inputPath = (folder / "cipher").string();
        data.outputPath = (folder / "back").string();
        Best const dec = enc.result.isSet() ? enc : bestOf(options.repeat, [&] { return runJob(data); });

        std::string check = "ok";
        if (enc.result.isSet())
            check = describe(enc.result, true, data.passwordMode);
        else if (dec.result.isSet())
            check = describe(dec.result, false, data.passwordMode);
        else if (!sameContent(folder / "plain", folder / "back"))
            check = "round trip differs";
        if (check != "ok") {
            ++failures;
            std::printf(
                "%-5d %-15s %s\n", static_cast<int>(alg), nimbral::crypto::symAlgName(alg).c_str(), check.c_str());
            continue;
        }

        Best const rawEnc = bestOf(options.repeat, [&] { return Timed{{}, rawSeconds(alg, true, bytes)}; });
        Best const rawDec = bestOf(options.repeat, [&] { return Timed{{}, rawSeconds(alg, false, bytes)}; });
        double const encRate = megabytesPerSecond(bytes, enc.seconds);
        double const decRate = megabytesPerSecond(bytes, dec.seconds);
        double const rawEncRate = megabytesPerSecond(bytes, rawEnc.seconds);
        double const rawDecRate = megabytesPerSecond(bytes, rawDec.seconds);
        std::printf("%-5d %-15s %9.1f %9.1f %9.1f %9.1f %7.2f %7.2f %7.2f %7.2f  %s\n", static_cast<int>(alg),
            nimbral::crypto::symAlgName(alg).c_str(), encRate, decRate, rawEncRate, rawDecRate, encRate / rawEncRate,
            decRate / rawDecRate, encRate / std::min(rawEncRate, copyRate), decRate / std::min(rawDecRate, copyRate),
            check.c_str());
        std::fflush(stdout);
    }
    std::printf("# peak resident memory: %ld KiB\n", peakResidentKiB());
    return failures == 0 ? 0 : 1;
}

} // namespace qvbench
