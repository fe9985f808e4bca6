/*
 * Parses the qv-bench command line into BenchOptions and checks it for the command it names.
 * parseOptions reads the command word first, then walks the remaining arguments: --alg is accepted
 * by every command and resolved through parseAlg against the algorithm catalogue, while the key,
 * IV, password, header and path arguments are accepted only by encrypt and decrypt, and the size
 * and repeat options only by suite. The parseHex and parseCount helpers turn option text into
 * bytes and counts. Once the walk ends, only encrypt and decrypt get the cross-checks that combine
 * several options; a help flag anywhere ends parsing at once.
 */
#include "BenchOptions.h"

#include "crypto/SymAlgCatalogue.h"
#include "file/StringUtils.h"

#include <cctype>

namespace qvbench {

namespace {

// Two hex digits make one byte, so "0aFF" gives {0x0a, 0xff}, and odd-length text fails before
// anything is cleared. Clearing first means a repeated --key or --iv replaces the earlier bytes
// instead of adding to them.
bool parseHex(std::string const& text, std::vector<std::uint8_t>& bytes)
{
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))
            || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return false;
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return true;
}

// Only decimal digits are accepted, and at most nine of them, so stoull cannot overflow and the
// value stays below 10^9; "007" gives 7. Zero is stored in value but reported as a failure.
bool parseCount(std::string const& text, std::uint64_t& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    value = std::stoull(text);
    return value > 0;
}

bool isHelp(std::string const& arg)
{
    return arg == "--help" || arg == "-h";
}

} // namespace

// A catalogue row matches when the text equals its number as std::to_string prints it, or its name
// in any case, and the first matching row wins. "804" matches, but "0804" matches by number on no
// row.
std::optional<nimbral::crypto::ESymAlg> parseAlg(std::string const& text)
{
    for (nimbral::crypto::SSymAlgRow const& row : nimbral::crypto::kSymAlgCatalogue) {
        if (text == std::to_string(static_cast<int>(row.alg)) || nimbral::str::equalsNoCase(text, row.name))
            return row.alg;
    }
    return std::nullopt;
}

std::string usage()
{
    return "usage:\n"
           "  qv-bench encrypt|decrypt --alg ESYMALG (--password TEXT | --key HEX --iv HEX) [--random-header] IN OUT\n"
           "  qv-bench suite [--size-mib N] [--repeat N] [--alg ESYMALG]...\n"
           "  qv-bench --help | -h\n"
           "ESYMALG is an algorithm number (804) or name (Blowfish-448). The suite runs every algorithm, or those of\n"
           "its --alg options, one --alg per algorithm (--alg AES-256 --alg 804).\n"
           "encrypt|decrypt print the speed on stdout, notices and failures on stderr; where OUT is one of these\n"
           "streams (/dev/stdout, a redirect to OUT), that stream gets none of them: they go to the other.\n";
}

// Only the fields met on the command line are written; every other field keeps whatever options
// held on entry.
bool parseOptions(int argc, char** argv, BenchOptions& options, std::string& error)
{
    if (argc < 2) {
        error = "no command";
        return false;
    }
    std::string const command = argv[1];
    if (isHelp(command)) {
        options.command = Command::Help;
        return true;
    }
    if (command == "encrypt")
        options.command = Command::Encrypt;
    else if (command == "decrypt")
        options.command = Command::Decrypt;
    else if (command == "suite")
        options.command = Command::Suite;
    else {
        error = "unknown command " + command;
        return false;
    }
    // True for encrypt and decrypt; it decides which of the options below are accepted.
    bool const job = options.command != Command::Suite;

    std::vector<std::string> paths;
    bool ivGiven = false;
    for (int i = 2; i < argc; ++i) {
        std::string const arg = argv[i];
        // Taking the value advances i past it, so the value is never looked at as an option on the
        // next pass.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        // Asked for where an option may stand, not as an option's value: "--password -h" is a password.
        if (isHelp(arg)) {
            options.command = Command::Help;
            return true;
        }
        // Every --alg appends one entry. The suite takes the whole list, and a job demands exactly
        // one entry further down.
        if (arg == "--alg") {
            if (!value(text))
                return false;
            auto alg = parseAlg(text);
            if (!alg) {
                error = "unknown algorithm " + text;
                return false;
            }
            options.algs.push_back(*alg);
        } else if (job && arg == "--password") {
            if (!value(text))
                return false;
            options.password = text;
        } else if (job && arg == "--key") {
            if (!value(text) || !parseHex(text, options.key)) {
                error = "--key needs hex digits";
                return false;
            }
            options.keyGiven = true;
        } else if (job && arg == "--iv") {
            if (!value(text) || !parseHex(text, options.iv)) {
                error = "--iv needs hex digits";
                return false;
            }
            ivGiven = true;
        } else if (job && arg == "--random-header") {
            options.randomHeader = true;
        } else if (!job && arg == "--size-mib") {
            if (!value(text) || !parseCount(text, options.sizeMiB)) {
                error = "--size-mib needs a positive number";
                return false;
            }
        } else if (!job && arg == "--repeat") {
            std::uint64_t repeat = 0;
            // The 1 to 100 range is checked on the 64-bit value, before the narrowing cast to int.
            if (!value(text) || !parseCount(text, repeat) || repeat > 100) {
                error = "--repeat needs a number from 1 to 100";
                return false;
            }
            options.repeat = static_cast<int>(repeat);
        } else if (job && !arg.empty() && arg[0] != '-') {
            paths.push_back(arg);
        } else {
            error = "unexpected argument " + arg;
            return false;
        }
    }

    // The suite needs no further checks; an empty algs list stays empty here.
    if (!job)
        return true;
    if (options.algs.size() != 1) {
        error = "give one --alg";
        return false;
    }
    // This fails both when neither a password nor a key or IV was given (false == false) and when
    // both kinds were given.
    if (options.password.has_value() == (options.keyGiven || ivGiven)) {
        error = "give either --password or --key and --iv";
        return false;
    }
    if (options.keyGiven != ivGiven) {
        error = "--key and --iv go together";
        return false;
    }
    // The first path is the input and the second the output, in the order they stood.
    if (paths.size() != 2) {
        error = "give the input and the output file";
        return false;
    }
    options.input = paths[0];
    options.output = paths[1];
    return true;
}

} // namespace qvbench
