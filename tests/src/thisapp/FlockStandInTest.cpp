// Jobs writing an output in place where flock() answers as on file systems other than local ones: this program's flock
// makes a flock() lock a record lock of the process (as SMB does), or refuses every one; or where other programs take
// and let go of locks between the job's flock() calls (FlockStandIn.cpp).
#include "FlockStandIn.h"
#include "ForkedChild.h"
#include "JobDriverFixture.h"
#include "OthersLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <vector>

namespace {

using namespace jobtest;
using qvtest::EFlockAnswer;
using qvtest::EFlockCall;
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

// What other programs got while the job copied the old contents: a flock(LOCK_EX), then a record lock for writing, each
// through a descriptor of its own.
std::string g_othersLocks;
std::string g_out;

std::string tried(bool taken)
{
    return taken ? "taken" : std::string("refused: ") + std::strerror(errno);
}

void tryLocksWhileCopying(thisapp::internal::EInPlaceStep step)
{
    actOnceWaiting(step);
    if (step != thisapp::internal::EInPlaceStep::CopyingOld)
        return;
    nimbral::io::CUniqueFd const flocker(::open(g_out.c_str(), O_RDWR | O_CLOEXEC));
    g_othersLocks = "flock " + tried(::flock(flocker.get(), LOCK_EX | LOCK_NB) == 0);
    nimbral::io::CUniqueFd const recorder(::open(g_out.c_str(), O_RDWR | O_CLOEXEC));
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    g_othersLocks += ", record lock " + tried(::fcntl(recorder.get(), F_OFD_SETLK, &whole) == 0);
}

// What other programs do right after one of the job's flock() calls: the one that holds a lock lets go of it, and
// another takes one.
struct SOthersMove
{
    EFlockCall after;
    bool letsGo;
    std::optional<qvtest::SOthersLock> takes;
};

qvtest::SOthersLock const kRecordLock{ELockKind::ProcessRecord, true};
qvtest::SOthersLock const kFlock{ELockKind::Flock, true};

struct SKeptFlockCase
{
    char const* name;
    EFlockAnswer answer;
    // Another program's lock on the output when the job starts, which the job waits for: the moves begin only then,
    // so that the first try shows that the job asks again with it still held.
    std::optional<qvtest::SOthersLock> held;
    std::vector<SOthersMove> moves;
};

void PrintTo(SKeptFlockCase const& c, std::ostream* out)
{
    *out << c.name;
}

class KeptFlock : public JobDriver, public testing::WithParamInterface<SKeptFlockCase>
{
protected:
    void TearDown() override
    {
        qvtest::scriptFlockActs({});
        qvtest::answerFlock(EFlockAnswer::Local);
        useHooks({});
        JobDriver::TearDown();
    }
};

// The job asks for its flock() and its record lock one beside the other, and lets go of what it holds while it waits.
// Where those asks are answered as the two kinds meeting would answer them, the moves of other programs between them
// must not make the job write with the record lock alone on a local file system.
SKeptFlockCase const kKeptFlockCases[] = {
    // A refused record lock is another program's; should it let go in the moment the job has let go of its flock() to
    // ask again, the job still takes a flock().
    {"a_record_lock_let_go_while_the_job_asks_again", EFlockAnswer::Local, kRecordLock,
        {{EFlockCall::Release, true, std::nullopt}}},
    // The flock() beside the record lock is refused, the one asked alone granted, as where the two kinds meet: the
    // job keeps the flock() and takes the record lock beside it.
    {"a_flock_taken_and_let_go_between_the_jobs_two_asks", EFlockAnswer::Local, kRecordLock,
        {{EFlockCall::Release, true, kFlock}, {EFlockCall::Take, true, std::nullopt}}},
    // As above, and then the record lock beside the flock() is refused, and the one asked alone too: another program's
    // record lock, which the job waits for as any other.
    {"then_a_record_lock_taken_beside_the_jobs_flock", EFlockAnswer::Local, kRecordLock,
        {{EFlockCall::Release, true, kFlock}, {EFlockCall::Take, true, std::nullopt},
            {EFlockCall::Take, false, kRecordLock}, {EFlockCall::Release, false, std::nullopt},
            {EFlockCall::Release, true, std::nullopt}}},
    // Where the two kinds meet (SMB), the job writes with the record lock alone, which there keeps out every program's
    // flock() too.
    {"the_kinds_meet", EFlockAnswer::AsRecordLock, std::nullopt, {}},
};

INSTANTIATE_TEST_SUITE_P(Moves, KeptFlock, testing::ValuesIn(kKeptFlockCases),
    [](testing::TestParamInfo<SKeptFlockCase> const& info) { return std::string(info.param.name); });

// Whatever moved meanwhile, the job writes holding what keeps out both kinds: a program that takes a lock of either
// kind to write the file is kept out.
TEST_P(KeptFlock, NoProgramThatLocksWritesBesideTheJob)
{
    SKeptFlockCase const& c = GetParam();
    qvtest::answerFlock(c.answer);
    Bytes const plain = randomBytes(100000, 1);
    std::string const in = write("plain", plain);
    fs::create_directory(path("folder"));
    g_out = write("folder/out", randomBytes(5000, 2));
    fs::create_hard_link(g_out, path("folder/other"));
    pid_t holder = -1;
    if (c.held) {
        holder = qvtest::holdLockInChild(g_out, *c.held);
        ASSERT_GT(holder, 0);
    }
    std::vector<qvtest::SFlockAct> acts;
    for (SOthersMove const& move : c.moves) {
        acts.push_back({move.after, [&holder, &move] {
                            if (move.letsGo && holder > 0)
                                qvtest::killChild(std::exchange(holder, -1));
                            if (!move.takes)
                                return;
                            holder = qvtest::holdLockInChild(g_out, *move.takes);
                            EXPECT_GT(holder, 0) << "another program could not take its lock";
                        }});
    }
    bool waited = false;
    g_onceWaiting = [&] {
        waited = true;
        qvtest::scriptFlockActs(std::move(acts));
    };
    g_othersLocks = "not asked";
    thisapp::internal::SOutputHooks hooks{false, nullptr, tryLocksWhileCopying, nullptr};
    // Long enough for every move, short enough that a job left waiting fails soon.
    hooks.lockWait = std::chrono::seconds(20);
    useHooks(hooks);

    EXPECT_EQ(encrypt(job(in, g_out)), Result2{});
    std::size_t const movesLeft = qvtest::flockActsLeft();
    if (holder > 0)
        qvtest::killChild(holder);

    EXPECT_EQ(waited, c.held.has_value());
    EXPECT_EQ(movesLeft, 0u) << "the job did not ask as the moves expect";
    std::string const refused = "refused: " + std::string(std::strerror(EWOULDBLOCK));
    EXPECT_EQ(g_othersLocks, "flock " + refused + ", record lock " + refused);
    EXPECT_EQ(read(path("folder/other")), read(g_out));
    ASSERT_EQ(decrypt(job(g_out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
}

} // namespace
