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
// next progress call) then ends by itself, later, with nobody waiting for it.
class CDetachedNetworkCheck
{
public:
    // grace: how long a waiter that gave up still waits for the stopped check to end in the usual way.
    explicit CDetachedNetworkCheck(std::chrono::milliseconds grace);
    CDetachedNetworkCheck(CDetachedNetworkCheck const&) = delete;
    CDetachedNetworkCheck& operator=(CDetachedNetworkCheck const&) = delete;

    // Runs one check and waits for it; nothing when the wait was given up before the check ended.
    std::optional<SNetworkCheckOutcome> run(
        std::shared_ptr<INetworkCheck> const& check, nimbral::web::internal::NetProxy<char> const& proxy);
    // Ends the wait of a running and of every later run; never undone.
    void giveUp();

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
