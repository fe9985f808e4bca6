// This program's fcntl answers ENOLCK to every open-file-description lock (NoOfdLocks.cpp), as some network and FUSE
// file systems do.
#include "JobDriverFixture.h"

#include "logger/LogLevel.h"
#include "logger/LogSender.h"

#include <cerrno>
#include <cstring>

namespace {

using namespace jobtest;

class NoLocks : public JobDriver, public testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Files, NoLocks, testing::Bool(),
    [](testing::TestParamInfo<bool> const& info) { return info.param ? "NamedFiles" : "UnnamedFiles"; });

// A file with other links is written in place without the lock that keeps a second job out, rather than failing once
// the job has run; the log says so, and nothing is left beside it.
TEST_P(NoLocks, AnOutputWithOtherLinksIsStillWrittenInPlace)
{
    nimbral::logger::internal::LogSender<char>::instance()->setLevel(nimbral::logger::ELogLevel::Warning);
    useHooks({GetParam()});
    Bytes const plain = randomBytes(100000, 1);
    std::string const in = write("plain", plain);
    std::string const out = write("out", randomBytes(5000, 2));
    fs::create_hard_link(out, path("other"));

    ASSERT_EQ(encrypt(job(in, out)), Result2{});

    EXPECT_EQ(read(path("other")), read(out));
    EXPECT_EQ(decrypt(job(out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
    EXPECT_TRUE(logged("3 writeInPlace: The output file's file system has no locks: another job writing it at the "
                       "same time is not kept out. Error: "
        + std::string(std::strerror(ENOLCK)) + " (3/37)"));
    EXPECT_EQ(listing(), (std::vector<std::string>{"back", "other", "out", "plain"}));
}

// Where no lock tells a living job's file from an abandoned one, a job that failed still never names its own
// temporary output among what earlier jobs left.
TEST_P(NoLocks, AFailedJobDoesNotNameItsOwnTemporaryOutput)
{
    useHooks({GetParam()});
    std::string const cipher = path("cipher");
    ASSERT_EQ(encrypt(job(write("plain", randomBytes(100000, 1)), cipher)), Result2{});
    SEncryptData wrong = job(cipher, path("out"));
    wrong.password = "not the password";
    JobCallback callback;

    EXPECT_TRUE(decrypt(wrong, &callback).isSet());

    EXPECT_TRUE(callback.sideFiles.empty());
    EXPECT_EQ(listing(), (std::vector<std::string>{"cipher", "plain"}));
}

} // namespace
