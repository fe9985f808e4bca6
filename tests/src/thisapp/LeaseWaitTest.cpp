// Jobs whose input or output another program holds a lease on (Samba's oplocks, some backup tools): a holder that
// lets go when the kernel asks it is waited for, one that does not ends the job in words that say so, and the check
// before the secret lets such a file pass. A lease needs the file's owner (or root's CAP_LEASE): every case runs as an
// ordinary user and as root.

#include "JobDriverFixture.h"
#include "LeaseHolder.h"

#include "err/ErrMsg.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace jobtest {
namespace {

using namespace std::chrono_literals;

// What the holder does at the step that starts it, once: a case sets it and runAtCommit runs it.
std::function<void()> g_atCommit;

void runAtCommit()
{
    if (g_atCommit)
        std::exchange(g_atCommit, nullptr)();
}

// Which of a job's files another program holds a lease on.
enum class ELeased
{
    // A write lease on the input: the job's open for reading breaks it.
    Input,
    // A read lease on an existing output with a second hard link, which the job writes in place: its open for reading
    // and writing breaks it.
    OutputInPlace,
};

class LeaseHeld : public JobDriver
{
protected:
    static constexpr char kIn[] = "in";
    static constexpr char kOut[] = "out";
    static constexpr char kLink[] = "out-link";

    // The input, the old output and its second link in a new folder of their own under the test's folder.
    std::string makeFiles(std::string const& who)
    {
        std::string const half = who + std::to_string(m_folders++);
        std::string const folder = path(half);
        EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder;
        write(half + "/" + kIn, input());
        write(half + "/" + kOut, oldOutput());
        EXPECT_EQ(::link((folder + "/" + kOut).c_str(), (folder + "/" + kLink).c_str()), 0);
        return folder;
    }

    static Bytes input() { return randomBytes(20000, 3); }
    static Bytes oldOutput() { return randomBytes(3000, 4); }

    // Runs account(folder) as an ordinary user and as root, each in a folder of files made for it, and expects the
    // account it gives.
    void asEachUser(std::function<std::string(std::string const& folder)> const& account, std::string const& expected)
    {
        {
            SCOPED_TRACE("an ordinary user");
            std::string const folder = makeFiles("user");
            EXPECT_EQ(asOrdinaryUser([&] { return account(folder); }), expected);
        }
        if (!qvtest::canSwitchUser())
            GTEST_SKIP() << "the root half needs root";
        SCOPED_TRACE("root");
        std::string const folder = makeFiles("root");
        EXPECT_EQ(account(folder), expected);
    }

    // asEachUser with a lease on each of the job's files in turn: account(leased, folder), expected(leased).
    void forEachLeasedFile(std::function<std::string(ELeased leased, std::string const& folder)> const& account,
        std::function<std::string(ELeased leased)> const& expected)
    {
        for (ELeased const leased : {ELeased::Input, ELeased::OutputInPlace}) {
            SCOPED_TRACE(leased == ELeased::Input ? "input" : "output written in place");
            asEachUser([&](std::string const& folder) { return account(leased, folder); }, expected(leased));
            if (HasFatalFailure() || IsSkipped())
                return;
        }
    }

    // A holder of the lease on folder's leased file, started now (qvtest::startLeaseHolder): its id, or -1.
    static pid_t holdLease(ELeased leased, std::string const& folder, int letGoMs)
    {
        if (leased == ELeased::Input)
            return qvtest::startLeaseHolder(folder + "/" + kIn, letGoMs, false, -1, F_WRLCK);
        return qvtest::startLeaseHolder(folder + "/" + kOut, letGoMs, false);
    }

    // Starts the holder (holdLease) where the job's open meets its lease, and then runs then: for the input now (the
    // job's own check asks it to let go, and the job's open follows), for the output just before the job puts it in
    // place, through hooks.
    static void holdWhereMet(ELeased leased, std::string const& folder, int letGoMs, pid_t& holder,
        thisapp::internal::SOutputHooks& hooks, std::function<void()> const& then = {})
    {
        g_atCommit = [leased, folder, letGoMs, &holder, then] {
            holder = holdLease(leased, folder, letGoMs);
            if (then)
                then();
        };
        if (leased == ELeased::Input)
            runAtCommit();
        else
            hooks.beforeCommit = runAtCommit;
    }

    // Whether the old output is still in folder under both its names, and whether anything was left beside it (before:
    // the names in folder before the job).
    static std::string oldOutputAccount(std::string const& folder, std::vector<std::string> const& before)
    {
        bool const kept = read(folder + "/" + kOut) == oldOutput() && read(folder + "/" + kLink) == oldOutput();
        return std::string(kept ? "old output kept" : "old output lost")
            + (namesIn(folder) == before ? ", nothing beside it" : ", files beside it");
    }

private:
    int m_folders = 0;
};

// The job's open of the leased file meets the lease: the input's right away (the job's own check has just asked its
// holder to let go), the output's when the job puts it in place, the holder taking its lease just before.
struct SLeaseCase
{
    char const* name;
    ELeased leased;
    bool letsGo;
    char const* expected;
};

constexpr char kRan[] = "holder let go; ran; the output decrypts to the input, through both its names";

SLeaseCase const kLeaseCases[] = {
    {"input, holder lets go", ELeased::Input, true, kRan},
    {"input, holder holds on", ELeased::Input, false,
        "Another program holds the input file and did not release it when asked; try again later (error: 5/226); "
        "old output kept, nothing beside it"},
    {"output written in place, holder lets go", ELeased::OutputInPlace, true, kRan},
    {"output written in place, holder holds on", ELeased::OutputInPlace, false,
        "Another program holds the output file and did not release it when asked; try again later (error: 5/227); "
        "old output kept, nothing beside it"},
};

TEST_F(LeaseHeld, TheJobWaitsForAHolderThatLetsGoAndNamesOneThatDoesNot)
{
    for (SLeaseCase const& row : kLeaseCases) {
        SCOPED_TRACE(row.name);
        asEachUser(
            [&](std::string const& folder) -> std::string {
                std::string const in = folder + "/" + kIn;
                std::string const out = folder + "/" + kOut;
                // The wait of a job without hooks (the kernel's lease-break-time) for a holder that lets go; a short
                // one for a holder that never does, which the kernel would overrule only after that time.
                thisapp::internal::SOutputHooks hooks;
                hooks.leaseWait = row.letsGo ? 0ms : 300ms;
                pid_t holder = -1;
                holdWhereMet(row.leased, folder, row.letsGo ? 200 : qvtest::kNeverLetsGo, holder, hooks);
                useHooks(hooks);
                std::vector<std::string> const before = namesIn(folder);
                Result2 const result = encrypt(job(in, out));
                if (holder < 0)
                    return "no lease could be taken";
                std::string account;
                if (row.letsGo) {
                    int status = 0;
                    bool const wellEnded
                        = qvtest::awaitChild(holder, 20s, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                    account = wellEnded ? "holder let go; " : "holder status " + std::to_string(status) + "; ";
                } else {
                    qvtest::killChild(holder);
                }
                if (result.isSet()) {
                    std::string words;
                    thisapp::CErrMsg().buildMessage(
                        "Failed to encrypt file.", result.primary, result.secondary, {}, words);
                    return account + words + "; " + oldOutputAccount(folder, before);
                }
                std::string const plain = folder + "/plain";
                bool const decrypts = !decrypt(job(out, plain)).isSet() && read(plain) == input();
                bool const bothNames = statOf(out).st_ino == statOf(folder + "/" + kLink).st_ino;
                return account + "ran; the output "
                    + (decrypts && bothNames ? "decrypts to the input, through both its names"
                                             : "does not hold the new contents under both its names");
            },
            row.expected);
        if (HasFatalFailure() || IsSkipped())
            return;
    }
}

// Stop ends the wait for a holder that does not let go, long before the kernel's lease-break-time: the stop is asked
// before the job's first open of the leased file, which finds the lease and then hears it. Nothing is written.
TEST_F(LeaseHeld, StopEndsTheWait)
{
    forEachLeasedFile(
        [&](ELeased leased, std::string const& folder) -> std::string {
            SEncryptData const data = job(folder + "/" + kIn, folder + "/" + kOut);
            auto const encryptor = thisapp::getEncryptor(data.alg);
            thisapp::internal::SOutputHooks hooks;
            pid_t holder = -1;
            // The engine forgets a stop asked before it begins: the output's is asked once the engine has ended.
            holdWhereMet(leased, folder, qvtest::kNeverLetsGo, holder, hooks, [&encryptor] { encryptor->stop(); });
            useHooks(hooks);
            std::vector<std::string> const before = namesIn(folder);
            JobCallback callback;
            Result2 const result = encryptWith(data, encryptor, &callback);
            if (holder < 0)
                return "no lease could be taken";
            qvtest::killChild(holder);
            return std::string(callback.stopped ? "stopped, " : "") + codes(result) + "; "
                + oldOutputAccount(folder, before);
        },
        // Before the engine has begun (the input's open) or after it has ended (the output's), the job is told as
        // stopped, not as failed.
        [](ELeased) -> std::string { return "stopped, 0/0; old output kept, nothing beside it"; });
}

// The window checks a job before it asks for the secret, on its own thread: a file under another program's lease
// passes there at once (the system found it readable and writable before it refused it for the lease), where it was
// refused before, the output as one that "cannot be opened for both". The job's own open then waits.
TEST_F(LeaseHeld, TheCheckBeforeTheSecretLetsALeasedFilePass)
{
    forEachLeasedFile(
        [&](ELeased leased, std::string const& folder) -> std::string {
            pid_t const holder = holdLease(leased, folder, qvtest::kNeverLetsGo);
            if (holder < 0)
                return "no lease could be taken";
            Result2 const checked = thisapp::checkJobFiles(job(folder + "/" + kIn, folder + "/" + kOut));
            qvtest::killChild(holder);
            return codes(checked);
        },
        [](ELeased) { return codes({}); });
}

} // namespace
} // namespace jobtest
