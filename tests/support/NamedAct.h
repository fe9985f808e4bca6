#pragma once

// The act a system call stand-in (DeletionMoment.cpp, NameLookMoment.cpp) runs once for the next call on a name that
// ends with a given name, as another process acting in that moment would. Safe to set and take from any thread.

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace qvtest {

class CNamedAct
{
public:
    // From now on act is due for the next name that ends with name. An empty act: none.
    void set(std::string const& name, std::function<void()> act)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_name = name;
        m_act = std::move(act);
    }

    // The act due for name (none for a null name), taken so that it runs once.
    std::function<void()> takeFor(char const* name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::size_t const length = name != nullptr ? std::strlen(name) : 0;
        if (!m_act || length == 0 || length < m_name.size()
            || m_name.compare(0, m_name.size(), name + length - m_name.size()) != 0)
            return {};
        return std::exchange(m_act, {});
    }

private:
    std::mutex m_mutex;
    std::string m_name;
    std::function<void()> m_act;
};

} // namespace qvtest
