#include "options/DetachedNetworkCheck.h"

#include <system_error>
#include <thread>

namespace thisapp {

namespace {

// No system thread could be created for the check.
constexpr nimbral::gen::Result kNoThread{5, 303};

} // namespace

CDetachedNetworkCheck::CDetachedNetworkCheck(std::chrono::milliseconds grace)
    : m_grace(grace)
{ }

std::optional<SNetworkCheckOutcome> CDetachedNetworkCheck::run(
    std::shared_ptr<INetworkCheck> const& check, nimbral::web::internal::NetProxy<char> const& proxy)
{
    std::shared_ptr<SShared> const shared = m_shared;
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (shared->givenUp)
        return std::nullopt;
    shared->outcome.reset();
    try {
        // The thread keeps the check and the shared record alive for as long as it needs them.
        std::thread([shared, check, proxy] {
            SNetworkCheckOutcome outcome = check->check(proxy);
            std::lock_guard<std::mutex> guard(shared->mutex);
            shared->outcome = std::move(outcome);
            shared->changed.notify_all();
        }).detach();
    } catch (std::system_error const&) {
        return SNetworkCheckOutcome{{kNoThread, {}, {}}, 0, {}};
    }
    shared->changed.wait(lock, [&shared] { return shared->outcome.has_value() || shared->givenUp; });
    if (!shared->outcome)
        shared->changed.wait_for(lock, m_grace, [&shared] { return shared->outcome.has_value(); });
    return shared->outcome;
}

void CDetachedNetworkCheck::giveUp()
{
    std::lock_guard<std::mutex> guard(m_shared->mutex);
    m_shared->givenUp = true;
    m_shared->changed.notify_all();
}

} // namespace thisapp
