/*
 * Starts outside programs directly, without a shell, and reports their exit status. On top of
 * runProgram it probes for openssl, for a given openssl cipher and for a Python that imports
 * pycryptodome, and it runs their ciphers from file to file. Callers check a probe before the
 * matching run function. opensslAvailable runs its probe once per process and keeps the answer.
 */
#include "ExternalTools.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {
namespace {

// Passed to python -c; argv[1..6] are the cipher, "d" or "e", hex key, hex IV, input path and
// output path. An unknown cipher exits with 2, so pycryptodomeRun returns false.
const char* kPycryptodomeScript = R"PY(
import sys
from Cryptodome.Cipher import Blowfish, Salsa20
cipher, direction, key, iv, source, target = sys.argv[1:7]
key = bytes.fromhex(key)
iv = bytes.fromhex(iv)
if cipher == "Salsa20":
    c = Salsa20.new(key=key, nonce=iv)
elif cipher == "Blowfish":
    c = Blowfish.new(key, Blowfish.MODE_CBC, iv=iv)
else:
    sys.exit(2)
with open(source, "rb") as f:
    data = f.read()
with open(target, "wb") as f:
    f.write(c.decrypt(data) if direction == "d" else c.encrypt(data))
)PY";

} // namespace

int runProgram(const std::vector<std::string>& argv)
{
    // These pointers point into the caller's strings, which stay alive across execvp because argv
    // is held by reference for the whole call.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The child sends stdin, stdout and stderr to /dev/null; if /dev/null cannot be opened, it
        // keeps the parent's streams.
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    // A failed wait and a child that ended by a signal both map to -1, the same as a failed fork.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool opensslAvailable()
{
    // A function-local static, so openssl version runs only on the first call.
    static const bool available = runProgram({"openssl", "version"}) == 0;
    return available;
}

const std::vector<std::string>& opensslLegacyProviderArgs()
{
    static const std::vector<std::string> args = {"-provider", "legacy", "-provider", "default"};
    return args;
}

bool opensslCipherAvailable(const std::string& cipher, bool legacy)
{
    if (!opensslAvailable())
        return false;
    // An empty input through the cipher tells whether this openssl (and its providers) offers it.
    std::vector<std::string> argv = {"openssl", "enc", "-e", "-nopad", "-" + cipher, "-K", "00", "-iv", "00", "-in",
        "/dev/null", "-out", "/dev/null"};
    // The provider arguments go after the cipher options and load the legacy provider together
    // with the default one.
    if (legacy)
        argv.insert(argv.end(), opensslLegacyProviderArgs().begin(), opensslLegacyProviderArgs().end());
    return runProgram(argv) == 0;
}

bool opensslRun(bool decrypt, const std::string& cipher, bool legacy, const std::string& keyHex,
    const std::string& ivHex, const std::string& inPath, const std::string& outPath)
{
    // -nopad keeps openssl from adding or stripping padding, so block-cipher input must already be
    // a whole number of blocks.
    std::vector<std::string> argv = {"openssl", "enc", decrypt ? "-d" : "-e", "-nopad", "-" + cipher, "-K", keyHex,
        "-iv", ivHex, "-in", inPath, "-out", outPath};
    if (legacy)
        argv.insert(argv.end(), opensslLegacyProviderArgs().begin(), opensslLegacyProviderArgs().end());
    return runProgram(argv) == 0;
}

std::optional<std::string> pycryptodomePython()
{
    // Debian's package installs for the system interpreter; a PATH python3 may be another one.
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        // The system interpreter is tried first; the first one that imports both cipher modules is
        // returned.
        if (runProgram({candidate, "-c", "import Cryptodome.Cipher.Salsa20, Cryptodome.Cipher.Blowfish"}) == 0)
            return std::string(candidate);
    }
    return std::nullopt;
}

bool pycryptodomeRun(const std::string& python, const std::string& cipher, bool decrypt, const std::string& keyHex,
    const std::string& ivHex, const std::string& inPath, const std::string& outPath)
{
    return runProgram({python, "-c", kPycryptodomeScript, cipher, decrypt ? "d" : "e", keyHex, ivHex, inPath, outPath})
        == 0;
}

} // namespace qvtest
