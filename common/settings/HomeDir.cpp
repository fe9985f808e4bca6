/*
 * Finds the user's home folder: the HOME variable when it is set, otherwise the real user's
 * password entry.
 */
#include "settings/HomeDir.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace nimbral::settings::internal {

namespace {

std::string passwordEntryHome()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf reports no limit, 16384 bytes are used; a buffer too small makes getpwuid_r
    // fail, giving empty.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry
    {
    };
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

} // namespace

std::string homeDir()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : passwordEntryHome();
}

} // namespace nimbral::settings::internal
