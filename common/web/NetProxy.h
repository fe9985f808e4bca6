#pragma once

#include <cstdint>
#include <string>

namespace nimbral::web {

// Which proxy the network requests use.
enum EProxySelectType : int
{
    NoProxy = 0,
    SystemProxy = 1,
    ManualProxy = 2,
};

namespace internal {

// The manual proxy settings; the password is held in plain text in memory only.
template <class C>
struct NetProxy
{
    std::int32_t type = 0;
    std::basic_string<C> server;
    std::int32_t port = 0;
    std::basic_string<C> login;
    std::basic_string<C> password;
};

} // namespace internal
} // namespace nimbral::web
