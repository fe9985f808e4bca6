#pragma once

// What the input removal's tests share: small files written and read back, an input and its output as a job leaves
// them (made as a job leaves them, or by a job itself), and the note of a broken lease.

#include "io/UniqueFd.h"
#include "thisapp/FileHelpers.h"
#include "thisapp/InputRead.h"
#include "thisapp/JobDriver.h"
#include "thisapp/OutputHooks.h"
#include "thisapp/OutputWritten.h"

#include <QFile>

#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace removaltest {

// Set when the kernel tells this process that a lease it holds is broken (the removal asks for SIGURG).
inline volatile std::sig_atomic_t g_leaseBroken = 0;

inline void noteLeaseBroken(int)
{
    g_leaseBroken = 1;
}

inline bool writeFile(std::string const& path, std::string const& bytes)
{
    nimbral::io::CUniqueFd const file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    return file.valid() && ::write(file.get(), bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// The file's first bytes (up to 64), or "gone".
inline std::string contentsOf(std::string const& path)
{
    nimbral::io::CUniqueFd const file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return "gone";
    char buffer[64];
    ssize_t const got = ::read(file.get(), buffer, sizeof buffer);
    return got < 0 ? "unreadable" : std::string(buffer, std::size_t(got));
}

constexpr char kInputBytes[] = "plain text";
constexpr char kOutputBytes[] = "ciphertext";

// An input and its output as a job leaves them: each written, recorded and watched (where watched) the way the job
// does it, and no longer open.
struct SJobFiles
{
    std::string input;
    std::string output;
    thisapp::SInputRead read;
    thisapp::SOutputWritten written;
    // Whether the job told written: a job that found its output changed by the time it let go of it tells none.
    bool outputTold = true;

    // Empty where the files could be made, else what failed.
    std::string make(std::string const& folder, bool inputWatched = true, bool outputWatched = true)
    {
        input = folder + "/in.txt";
        output = folder + "/out.enc";
        if (!writeFile(input, kInputBytes) || !writeFile(output, kOutputBytes))
            return "no files";
        nimbral::io::CUniqueFd const reading(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat info = {};
        if (!reading.valid() || ::fstat(reading.get(), &info) != 0)
            return "input not opened";
        read.opened = thisapp::SFileState::of(info);
        if (inputWatched && !(read.watch = thisapp::CFileWatch::onOpenFile(reading.get())))
            return "input not watched";
        nimbral::io::CUniqueFd const writing(::open(output.c_str(), O_RDONLY | O_CLOEXEC));
        if (!writing.valid() || !thisapp::internal::regularFileOf(writing.get(), written))
            return "output not opened";
        if (outputWatched && !(written.watch = thisapp::CFileWatch::onOpenFile(writing.get())))
            return "output not watched";
        return std::string();
    }

    thisapp::ERemoval remove(thisapp::SRemovalHooks const* hooks = nullptr) const
    {
        return thisapp::removeEncryptedInput(QFile::decodeName(input.c_str()), QFile::decodeName(output.c_str()), &read,
            outputTold ? &written : nullptr, hooks)
            .outcome;
    }
};

// What a job tells of its end that the removal needs: the input as it read it, the output as it left it.
class CJobEnd : public nimbral::crypto::IEncryptCallback, public thisapp::IJobOutputCallback
{
public:
    void onEncryptStarted(long long) override { }
    void onEncryptProgressChanged(unsigned long long, float, long long) override { }
    void onEncryptFinished(bool, nimbral::gen::Result2 const&, long long) override { }
    void onOutputSaving(float) override { }
    void onSideFilesFound(thisapp::SSideFiles const&) override { }
    void onInputRead(thisapp::SInputRead const& read) override { this->read = read; }
    void onOutputWritten(thisapp::SOutputWritten const& written) override { this->written = written; }

    std::optional<thisapp::SInputRead> read;
    std::optional<thisapp::SOutputWritten> written;
};

// The input written and encrypted into a new output in folder by the job itself, as the window runs it, with the
// job's own records of both in files (files.outputTold: whether it told one of the output); the input has inputMode.
// Empty where that could be done, else what failed. hooks: the tests' moments in the job (OutputHooks.h), or none.
inline std::string encryptInto(std::string const& folder, SJobFiles& files, mode_t inputMode = 0644,
    thisapp::internal::SOutputHooks const* hooks = nullptr)
{
    files.input = folder + "/in.txt";
    files.output = folder + "/out.enc";
    if (!writeFile(files.input, kInputBytes) || ::chmod(files.input.c_str(), inputMode) != 0)
        return "no input";
    thisapp::SEncryptData data;
    data.inputPath = files.input;
    data.outputPath = files.output;
    data.alg = {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes256};
    data.password = "secret";
    CJobEnd end;
    nimbral::gen::Result2 const result
        = thisapp::internal::startEncrypt(data, thisapp::getEncryptor(data.alg), &end, &end, hooks);
    if (result.isSet() || !end.read)
        return "the job failed: " + nimbral::gen::toString(result);
    files.read = *end.read;
    files.outputTold = end.written.has_value();
    if (end.written)
        files.written = *end.written;
    return std::string();
}

} // namespace removaltest
