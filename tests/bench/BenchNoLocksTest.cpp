// qv-bench's job command where the output's file system has no file locks: this program's fcntl refuses every
// open-file-description lock (NoOfdLocks.cpp), so the command runs here, in this process, rather than as a program.

#include "JobCommand.h"
#include "TempDir.h"
#include "io/UniqueFd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Runs the command with its stderr in the file at path; gives the command's exit status.
int runWithStderrIn(qvbench::BenchOptions const& options, std::string const& path)
{
    std::fflush(stderr);
    nimbral::io::CUniqueFd const saved(::dup(STDERR_FILENO));
    {
        nimbral::io::CUniqueFd const file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        EXPECT_TRUE(file.valid());
        ::dup2(file.get(), STDERR_FILENO);
    }
    int const status = qvbench::runJobCommand(options);
    std::fflush(stderr);
    ::dup2(saved.get(), STDERR_FILENO);
    return status;
}

// An output with a second hard link is written in place; what kept other jobs from writing it at the same time, and
// what did not, is part of what the command says.
TEST(BenchWithoutLocks, AnOutputWrittenInPlaceSaysWhatKeptOtherJobsOut)
{
    TempDir dir;
    qvbench::BenchOptions options;
    options.command = qvbench::Command::Encrypt;
    options.algs = {nimbral::crypto::ESymAlg::Blowfish448};
    options.password = "pw";
    options.input = dir.write("plain", std::string(20000, 'p'));
    options.output = dir.write("out", "older");
    ASSERT_EQ(::link(options.output.c_str(), dir.path("other").c_str()), 0);

    EXPECT_EQ(runWithStderrIn(options, dir.path("stderr")), 0);

    EXPECT_EQ(dir.read("stderr"),
        "qv-bench: The output file's file system has no file locks: only jobs on this computer were kept from writing "
        "it at the same time.\n");
    EXPECT_EQ(dir.read("other"), dir.read("out"));
    EXPECT_NE(dir.read("out"), "older");
}

} // namespace
