#pragma once

#include "err/Result.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace nimbral::callback {

// A listener for one kind of event.
template <typename T>
class ICallback
{
public:
    virtual ~ICallback() = default;
    virtual void onCallback(const T& data) = 0;
};

template <typename T>
class ICallbackHandler
{
public:
    virtual ~ICallbackHandler() = default;
    virtual void notify(const T& data) = 0;
};

template <typename T>
class ICallbackCollection
{
public:
    virtual ~ICallbackCollection() = default;
    virtual gen::Result addCallback(ICallback<T>* callback) = 0;
    virtual gen::Result removeCallback(ICallback<T>* callback) = 0;
    virtual gen::Result removeAllCallbacks() = 0;
};

// A registry of listeners that may be added and removed from any thread, also from inside a running callback.
// No callback ever runs while the holder's lock is held; the holder never owns its callbacks.
template <typename T>
class CallbackHolder : public ICallbackHandler<T>, public ICallbackCollection<T>
{
public:
    CallbackHolder() = default;
    CallbackHolder(const CallbackHolder&) = delete;
    CallbackHolder& operator=(const CallbackHolder&) = delete;

    ~CallbackHolder() override
    {
        m_stopping = true;
        removeAllCallbacks();
        // A pass on another thread still touches the holder after its last callback returns; let it leave first.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_callReturned.wait(lock, [this] { return m_activePasses == 0; });
    }

    // One pass: each registered callback is called at most once, in list order; callbacks added during the
    // pass are called later in it, callbacks removed before their turn are not.
    void notify(const T& data) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_activePasses;
            eraseIf([](const _TCallbackItem& item) { return item.removePending; });
            for (_TCallbackItem& item : m_callbacks)
                item.called = false;
        }
        for (;;) {
            ICallback<T>* callback = m_stopping ? nullptr : takeNextForCall();
            if (callback == nullptr)
                break;
            callback->onCallback(data);
            finishCall(callback);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_activePasses;
        m_callReturned.notify_all();
    }

    gen::Result addCallback(ICallback<T>* callback) override
    {
        if (callback == nullptr)
            return {5, 6};
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = find(callback);
        if (found != m_callbacks.end()) {
            found->removePending = false;
            return {5, 7};
        }
        m_callbacks.push_back(_TCallbackItem{callback});
        return {0, 0};
    }

    gen::Result removeCallback(ICallback<T>* callback) override
    {
        if (callback == nullptr)
            return {5, 6};
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = find(callback);
        if (found == m_callbacks.end())
            return {5, 2};
        if (found->inCall) {
            found->removePending = true;
            return {5, 8};
        }
        m_callbacks.erase(found);
        return {0, 0};
    }

    // Returns only when the list is empty: entries that are running stay until their call has returned.
    // Must not be called from inside a callback of this holder.
    gen::Result removeAllCallbacks() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        eraseIf([](const _TCallbackItem& item) { return !item.inCall; });
        while (!m_callbacks.empty()) {
            m_callReturned.wait_for(lock, std::chrono::milliseconds(200));
            eraseIf([](const _TCallbackItem& item) { return !item.inCall; });
        }
        return {0, 0};
    }

private:
    struct _TCallbackItem
    {
        ICallback<T>* callback = nullptr;
        bool inCall = false;
        bool called = false;
        bool removePending = false;
    };
    using Items = std::vector<_TCallbackItem>;

    typename Items::iterator find(ICallback<T>* callback)
    {
        return std::find_if(m_callbacks.begin(), m_callbacks.end(),
            [callback](const _TCallbackItem& item) { return item.callback == callback; });
    }

    template <typename Pred>
    void eraseIf(Pred pred)
    {
        m_callbacks.erase(std::remove_if(m_callbacks.begin(), m_callbacks.end(), pred), m_callbacks.end());
    }

    ICallback<T>* takeNextForCall()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto next = std::find_if(m_callbacks.begin(), m_callbacks.end(),
            [](const _TCallbackItem& item) { return !item.removePending && !item.called; });
        if (next == m_callbacks.end())
            return nullptr;
        next->inCall = true;
        next->called = true;
        return next->callback;
    }

    void finishCall(ICallback<T>* callback)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = find(callback);
        if (found != m_callbacks.end()) {
            found->inCall = false;
            if (found->removePending)
                m_callbacks.erase(found);
        }
        m_callReturned.notify_all();
    }

    std::mutex m_mutex;
    std::atomic<bool> m_stopping{false};
    Items m_callbacks;
    int m_activePasses = 0;
    // Signalled when a running callback or a whole pass ends; removeAllCallbacks still re-checks every 200 ms.
    std::condition_variable m_callReturned;
};

} // namespace nimbral::callback
