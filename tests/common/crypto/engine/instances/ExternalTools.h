#pragma once

// The independent implementations the cross-checks run against: the openssl command line and Python's
// pycryptodome (Debian's python3-pycryptodome, imported as Cryptodome). Commands are started directly, without a
// shell, so no path or argument is ever parsed as shell text.

#include <optional>
#include <string>
#include <vector>

namespace qvtest {

// Runs argv[0] found on PATH with the arguments; its output is discarded. Returns the exit status, -1 when it
// could not be started or did not exit normally.
int runProgram(const std::vector<std::string>& argv);

bool opensslAvailable();
// The arguments that load the legacy provider beside the default one (SEED, Blowfish, CAST-128).
const std::vector<std::string>& opensslLegacyProviderArgs();
bool opensslCipherAvailable(const std::string& cipher, bool legacy);

// "openssl enc -d|-e -nopad -<cipher> -K .. -iv .. -in .. -out ..".
bool opensslRun(bool decrypt, const std::string& cipher, bool legacy, const std::string& keyHex,
    const std::string& ivHex, const std::string& inPath, const std::string& outPath);

// A Python interpreter that can import Cryptodome, or nullopt.
std::optional<std::string> pycryptodomePython();

// Runs Salsa20 (nonce = iv) or Blowfish-CBC of pycryptodome over a file.
bool pycryptodomeRun(const std::string& python, const std::string& cipher, bool decrypt, const std::string& keyHex,
    const std::string& ivHex, const std::string& inPath, const std::string& outPath);

} // namespace qvtest
