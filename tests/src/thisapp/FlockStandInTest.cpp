// Jobs writing an output in place where flock() answers as on file systems other than local ones: this program's flock
// makes a flock() lock a record lock of the process (as SMB does), or refuses every one (FlockStandIn.cpp).
#include "FlockStandIn.h"
#include "ForkedChild.h"
#include "JobDriverFixture.h"
#include "OthersLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>

namespace {

using namespace jobtest;
using qvtest::EFlockAnswer;
using qvtest::ELockKind;

struct SFlockCase
{
    char const* name;
    EFlockAnswer answer;
    // Another program's lock on the output while the job runs, until the job waits for it.
    std::optional<qvtest::SOthersLock> held;
    // What the check before the secret says meanwhile.
    Result2 checked;
};

void PrintTo(SFlockCase const& c, std::ostream* out)
{
    *out << c.name;
}

class OtherFlocks : public JobDriver, public testing::WithParamInterface<SFlockCase>
{
protected:
    void TearDown() override
    {
        qvtest::answerFlock(EFlockAnswer::Local);
        useHooks({});
        JobDriver::TearDown();
    }
};

SFlockCase const kFlockCases[] = {
    // The job's own flock() lock meets its own record lock here: the write must not wait for itself.
    {"as_a_record_lock_nobody_else", EFlockAnswer::AsRecordLock, std::nullopt, {}},
    {"as_a_record_lock_a_programs_exclusive_flock", EFlockAnswer::AsRecordLock, {{ELockKind::Flock, true}}, fail(223)},
    {"as_a_record_lock_a_readers_shared_flock", EFlockAnswer::AsRecordLock, {{ELockKind::Flock, false}}, {}},
    // Without flock() locks, the record locks still count.
    {"none_nobody_else", EFlockAnswer::None, std::nullopt, {}},
    {"none_a_programs_record_lock", EFlockAnswer::None, {{ELockKind::ProcessRecord, true}}, fail(223)},
};

INSTANTIATE_TEST_SUITE_P(Answers, OtherFlocks, testing::ValuesIn(kFlockCases),
    [](testing::TestParamInfo<SFlockCase> const& info) { return std::string(info.param.name); });

// The output is written in place, after a wait for another program's lock where there is one (told once, as another
// program's), and the check before the secret refuses only a write lock.
TEST_P(OtherFlocks, AWriteInPlaceWaitsOnlyForOthers)
{
    SFlockCase const& c = GetParam();
    qvtest::answerFlock(c.answer);
    Bytes const plain = randomBytes(100000, 1);
    std::string const in = write("plain", plain);
    fs::create_directory(path("folder"));
    std::string const out = write("folder/out", randomBytes(5000, 2));
    fs::create_hard_link(out, path("folder/other"));
    pid_t holder = -1;
    if (c.held) {
        holder = qvtest::holdLockInChild(out, *c.held);
        ASSERT_GT(holder, 0);
    }
    bool waited = false;
    g_onceWaiting = [&] {
        waited = true;
        if (holder > 0)
            qvtest::killChild(std::exchange(holder, -1));
    };
    useHooks({false, nullptr, actOnceWaiting, nullptr});
    JobCallback callback;

    EXPECT_EQ(thisapp::checkJobFiles(job(in, out)), c.checked);
    EXPECT_EQ(encrypt(job(in, out), &callback), Result2{});
    if (holder > 0)
        qvtest::killChild(holder);

    EXPECT_EQ(waited, c.held.has_value());
    EXPECT_EQ(callback.waits,
        c.held ? std::vector<thisapp::ELockHolder>{thisapp::ELockHolder::AnotherProgram}
               : std::vector<thisapp::ELockHolder>{});
    EXPECT_TRUE(callback.notices.empty());
    EXPECT_EQ(read(path("folder/other")), read(out));
    ASSERT_EQ(decrypt(job(out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
}

// What another program's flock(LOCK_EX) got while the job copied the old contents.
std::string g_othersFlock;
std::string g_out;

void tryAFlockWhileCopying(thisapp::internal::EInPlaceStep step)
{
    actOnceWaiting(step);
    if (step != thisapp::internal::EInPlaceStep::CopyingOld)
        return;
    nimbral::io::CUniqueFd const other(::open(g_out.c_str(), O_RDONLY | O_CLOEXEC));
    g_othersFlock
        = ::flock(other.get(), LOCK_EX | LOCK_NB) == 0 ? "taken" : std::string("refused: ") + std::strerror(errno);
}

class KeptFlock : public JobDriver
{
protected:
    void TearDown() override
    {
        qvtest::actAtFlockRelease(nullptr);
        useHooks({});
        JobDriver::TearDown();
    }
};

// On a local file system a refused record lock is another program's. Should that program let go in the moment the job
// has let go of its flock() to ask again, the job still holds a flock() while it writes: a program that takes flock()
// to write the file is kept out.
TEST_F(KeptFlock, ARecordLockLetGoWhileTheJobAsksAgainLeavesItsFlock)
{
    Bytes const plain = randomBytes(100000, 1);
    std::string const in = write("plain", plain);
    fs::create_directory(path("folder"));
    g_out = write("folder/out", randomBytes(5000, 2));
    fs::create_hard_link(g_out, path("folder/other"));
    pid_t holder = qvtest::holdLockInChild(g_out, {ELockKind::ProcessRecord, true});
    ASSERT_GT(holder, 0);
    // From its second try on: the first shows that the job asks again with the lock still held.
    g_onceWaiting = [&] { qvtest::actAtFlockRelease([&] { qvtest::killChild(std::exchange(holder, -1)); }); };
    g_othersFlock = "not asked";
    useHooks({false, nullptr, tryAFlockWhileCopying, nullptr});

    EXPECT_EQ(encrypt(job(in, g_out)), Result2{});
    if (holder > 0)
        qvtest::killChild(holder);

    EXPECT_EQ(holder, -1) << "the program did not let go while the job asked again";
    EXPECT_EQ(g_othersFlock, "refused: " + std::string(std::strerror(EWOULDBLOCK)));
    ASSERT_EQ(decrypt(job(g_out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
}

} // namespace
