#pragma once

#include "crypto/AlgIds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvbench {

enum class Command
{
    Encrypt,
    Decrypt,
    Suite,
    Help, // --help or -h anywhere: the usage, and nothing else is done
};

struct BenchOptions
{
    Command command = Command::Suite;
    std::vector<nimbral::crypto::ESymAlg> algs;
    std::optional<std::string> password;
    std::vector<std::uint8_t> key;
    std::vector<std::uint8_t> iv;
    bool keyGiven = false;
    bool randomHeader = false;
    std::string input;
    std::string output;
    std::uint64_t sizeMiB = 32;
    int repeat = 3;
};

// Parses the command line; on a mistake returns false with the reason in error.
bool parseOptions(int argc, char** argv, BenchOptions& options, std::string& error);

// The usage text, ending in a new line.
std::string usage();

// An algorithm by its number (804) or its display name ("Blowfish-448", any case).
std::optional<nimbral::crypto::ESymAlg> parseAlg(std::string const& text);

} // namespace qvbench
