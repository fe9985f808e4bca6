#pragma once

#include "err/Result.h"
#include "logger/LogAppender.h"
#include "logger/LogLine.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <map>
#include <memory>
#include <vector>

namespace nimbral::logger::internal {

// The logger's outputs, keyed by appender id. Appenders are called outside the registry's lock, so one may log
// or be removed while another record is being delivered; the shared pointers keep it alive for the call.
template <typename Ch>
class LogAppenders
{
public:
    // Deletes an appender only when it asks for it (autoDelete).
    struct _TAppenderDeleter
    {
        void operator()(LogAppender<Ch>* appender) const
        {
            if (appender != nullptr && appender->autoDelete())
                delete appender;
        }
    };

    struct _TAppenderOpt
    {
        std::shared_ptr<LogAppender<Ch>> appender;
        bool enabled = true;
    };

    virtual ~LogAppenders() { clear(); }

    // Registers the appender, enabled, and takes ownership of it: {0,0}. Null: {5,6}. An appender with the same
    // id, or the same object, already registered: {5,7}; the caller then still owns it.
    gen::Result add(LogAppender<Ch>* appender)
    {
        if (appender == nullptr)
            return {5, 6};
        return m_appenders.with([appender](Map& map) -> gen::Result {
            for (auto const& entry : map) {
                if (entry.first == appender->id() || entry.second.appender.get() == appender)
                    return {5, 7};
            }
            _TAppenderOpt opt;
            opt.appender = std::shared_ptr<LogAppender<Ch>>(appender, _TAppenderDeleter());
            map.emplace(appender->id(), std::move(opt));
            return {0, 0};
        });
    }

    // Whether an appender with this id is registered; enabled receives its flag.
    bool find(unsigned long long id, bool& enabled) const
    {
        return m_appenders.with([&](Map const& map) {
            auto it = map.find(id);
            if (it == map.end())
                return false;
            enabled = it->second.enabled;
            return true;
        });
    }

    void setEnabled(unsigned long long id, bool enabled)
    {
        m_appenders.with([&](Map& map) {
            auto it = map.find(id);
            if (it != map.end())
                it->second.enabled = enabled;
        });
    }

    // Lets go of every appender. They are released after the lock is dropped, because a file appender's
    // destructor waits for its writer thread.
    void clear()
    {
        Map released;
        m_appenders.with([&released](Map& map) { released.swap(map); });
    }

    // Hands the line to every enabled appender, in id order.
    void send(LogLine<Ch> const& line)
    {
        std::vector<std::shared_ptr<LogAppender<Ch>>> targets;
        m_appenders.with([&targets](Map const& map) {
            for (auto const& entry : map) {
                if (entry.second.enabled)
                    targets.push_back(entry.second.appender);
            }
        });
        for (auto const& appender : targets)
            appender->append(line.time, line.pid, line.threadId, line.level, line.tag.c_str(), line.text.c_str());
    }

private:
    using Map = std::map<unsigned long long, _TAppenderOpt>;

    sync::internal::SafeData<sync::Locker, Map> m_appenders;
};

} // namespace nimbral::logger::internal
