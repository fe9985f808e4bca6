#pragma once

#include "options/NetworkCheck.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace thisapp {

// Runs network checks on threads of their own that share the ownership of the check, so whoever waits for one can
// give up on it: a check stuck where its stop cannot reach it at once (a name lookup, a silent peer until the
// next progress call) then ends by itself, later, with nobody waiting for it. Every such thread stays known to the
// process until it has ended, so the program can stop and join them all before it returns from main.
class CDetachedNetworkCheck
{
public:
    // How long the program's exit waits in all for the checks still running once they are stopped.
    static constexpr std::chrono::milliseconds kExitWait{500};

    // grace: how long a waiter that gave up still waits for the stopped check to end in the usual way.
    explicit CDetachedNetworkCheck(std::chrono::milliseconds grace);
    CDetachedNetworkCheck(CDetachedNetworkCheck const&) = delete;
    CDetachedNetworkCheck& operator=(CDetachedNetworkCheck const&) = delete;

    // Runs one check and waits for it; nothing when the wait was given up before the check ended.
    std::optional<SNetworkCheckOutcome> run(
        std::shared_ptr<INetworkCheck> const& check, nimbral::web::internal::NetProxy<char> const& proxy);
    // Ends the wait of a running and of every later run; never undone.
    void giveUp();

    // Stops every check of the process that still runs and waits, at most bound in all, until their threads have
    // ended. True when none runs any more.
    static bool endAll(std::chrono::milliseconds bound);
    // For the end of main: endAll with kExitWait; when a check still runs after it, the process ends here with
    // exitCode, before the program's globals are torn down, which a check's logging would otherwise still use.
    static void endAllBeforeExit(int exitCode);

private:
    struct SShared
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool givenUp = false;
        std::optional<SNetworkCheckOutcome> outcome;
    };

    std::chrono::milliseconds const m_grace;
    std::shared_ptr<SShared> const m_shared = std::make_shared<SShared>();
};

} // namespace thisapp
