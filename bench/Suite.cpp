#include "Suite.h"

#include "Measure.h"

#include "crypto/Names.h"
#include "crypto/SymAlgCatalogue.h"
#include "crypto/engine/instances/Instances.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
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

    std::string pattern = (scratchFolder() / "qv-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "qv-bench: cannot create a folder under %s\n", scratchFolder().c_str());
        return 2;
    }
    fs::path const folder = pattern;
    std::uint64_t const bytes = options.sizeMiB << 20;
    writeInput(folder / "plain", bytes);

    double copy = 0.0;
    for (int i = 0; i < options.repeat && copy >= 0.0; ++i) {
        double const seconds = copySeconds((folder / "plain").string(), (folder / "copy").string());
        copy = i == 0 || seconds < 0.0 ? seconds : std::min(copy, seconds);
    }
    fs::remove(folder / "copy");
    if (copy < 0.0) {
        std::fprintf(stderr, "qv-bench: cannot copy a file in %s\n", folder.c_str());
        fs::remove_all(folder);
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
    fs::remove_all(folder);
    return failures == 0 ? 0 : 1;
}

} // namespace qvbench
