/*
 * Gives a test a fresh temporary folder as HOME for the object's life. The constructor makes the
 * folder with mkdtemp, notes whether HOME was set and to what, then points HOME at the folder. The
 * destructor restores or unsets HOME, then removes the folder with everything in it.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace webtest {

// A fresh temporary folder used as HOME for the life of the object, removed afterwards.
class ScopedHome
{
public:
    ScopedHome()
    {
        // mkdtemp fills in the six X in place, so it is handed the string's own writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbral-web-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        char const* old = std::getenv("HOME");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        ::setenv("HOME", m_path.c_str(), 1);
    }
    ~ScopedHome()
    {
        if (m_had)
            ::setenv("HOME", m_old.c_str(), 1);
        else
            ::unsetenv("HOME");
        std::filesystem::remove_all(m_path);
    }
    ScopedHome(ScopedHome const&) = delete;
    ScopedHome& operator=(ScopedHome const&) = delete;

    std::string const& path() const { return m_path; }

private:
    std::string m_path;
    bool m_had = false;
    std::string m_old;
};

} // namespace webtest
