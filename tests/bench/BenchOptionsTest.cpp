/*
 * Tests qv-bench's command-line parsing, its usage text and its speed line. Each parsing test goes
 * through parse(), which puts the program name in front of the given arguments and hands
 * parseOptions an argv built over the test's own strings. The result comes back as an SParsed
 * holding the success flag, the filled options and the error text. The tables of cases compare
 * error texts and MB/s lines exactly, so any change in wording shows up here.
 */
#include "BenchOptions.h"
#include "JobCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvbench::BenchOptions;
using qvbench::Command;

namespace {

// ok stays false unless parseOptions reports success; error is only meaningful when ok is false.
struct SParsed
{
    bool ok = false;
    BenchOptions options;
    std::string error;
};

// args is taken by value so argv's pointers point into this local copy, which outlives the
// parseOptions call.
SParsed parse(std::vector<std::string> args)
{
    // The name goes in before argv is built: inserting afterwards could reallocate args and leave
    // argv's pointers dangling.
    args.insert(args.begin(), "qv-bench");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    SParsed parsed;
    parsed.ok = qvbench::parseOptions(static_cast<int>(argv.size()), argv.data(), parsed.options, parsed.error);
    return parsed;
}

struct SHelpCase
{
    char const* name;
    std::vector<std::string> args;
};

} // namespace

// Help wins wherever it stands, even after a command and that command's options.
TEST(BenchOptions, HelpIsAskedAsTheCommandOrAsAnOption)
{
    SHelpCase const cases[] = {
        {"long form", {"--help"}},
        {"short form", {"-h"}},
        {"among the suite's options", {"suite", "--repeat", "2", "--help"}},
        {"among a job's options", {"decrypt", "--alg", "804", "-h"}},
    };
    for (SHelpCase const& c : cases) {
        SParsed const parsed = parse(c.args);
        EXPECT_TRUE(parsed.ok) << c.name << ": " << parsed.error;
        EXPECT_EQ(parsed.options.command, Command::Help) << c.name;
    }
}

// A "-h" that follows --password is taken as the password, so help is only seen where an option
// may stand.
TEST(BenchOptions, AnOptionsValueThatLooksLikeHelpIsAValue)
{
    SParsed const parsed = parse({"encrypt", "--alg", "804", "--password", "-h", "in", "out"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.command, Command::Encrypt);
    EXPECT_EQ(parsed.options.password, "-h");
}

// Each --alg adds one algorithm, so two of them give a list of two.
TEST(BenchOptions, TheSuiteTakesOneAlgPerAlgorithm)
{
    SParsed const repeated = parse({"suite", "--alg", "AES-256", "--alg", "804"});
    ASSERT_TRUE(repeated.ok) << repeated.error;
    EXPECT_EQ(repeated.options.algs.size(), 2u);
}

TEST(BenchOptions, TheUsageShowsTheAlgOptionRepeated)
{
    std::string const usage = qvbench::usage();
    EXPECT_NE(usage.find("[--alg ESYMALG]..."), std::string::npos) << usage;
    EXPECT_EQ(usage.find("ESYMALG ..."), std::string::npos) << usage;
    EXPECT_NE(usage.find("--help"), std::string::npos) << usage;
}

TEST(BenchOptions, MistakesAreNamed)
{
    struct SCase
    {
        std::vector<std::string> args;
        char const* error;
    };
    // Each case's error text is compared word for word with what parseOptions writes.
    SCase const cases[] = {
        {{}, "no command"},
        {{"--bogus"}, "unknown command --bogus"},
        {{"suite", "--alg", "NoSuchCipher"}, "unknown algorithm NoSuchCipher"},
        // One --alg names one algorithm; a second one needs its own --alg.
        {{"suite", "--alg", "AES-256", "804"}, "unexpected argument 804"},
        {{"encrypt", "--alg", "804", "in", "out"}, "give either --password or --key and --iv"},
        {{"encrypt", "--alg", "804", "--key", "00", "in", "out"}, "--key and --iv go together"},
        {{"decrypt", "--alg", "804", "--password", "pw", "in"}, "give the input and the output file"},
    };
    for (SCase const& c : cases) {
        SParsed const parsed = parse(c.args);
        EXPECT_FALSE(parsed.ok) << c.error;
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(BenchSpeedLine, GivesAFigureOnlyWhenItHasOne)
{
    // 2,000,000 bytes in 1.0 s gives 2.0, so MB here means 10^6 bytes.
    EXPECT_EQ(qvbench::speedLine(2'000'000, 1.0), "2.0 MB/s");
    struct SCase
    {
        std::optional<std::uint64_t> plainBytes;
        double seconds;
        char const* why;
    };
    // Where no figure can be given, the line says why rather than printing a number.
    SCase const cases[] = {
        {std::nullopt, 1.0, "no MB/s figure: the plaintext is not a regular file, so its length is unknown"},
        {0, 1.0, "no MB/s figure: the plaintext is empty"},
        {1000, 0.0, "no MB/s figure: the job took no measurable time"},
    };
    for (SCase const& c : cases)
        EXPECT_EQ(qvbench::speedLine(c.plainBytes, c.seconds), c.why);
}
