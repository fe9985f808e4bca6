#pragma once

#include <cstdint>
#include <string>

namespace nimbral {

// One row of the product table.
template <typename Ch>
struct SProductInfo
{
    using String = std::basic_string<Ch>;

    std::uint64_t id = 0;
    std::uint64_t parentId = 0; // 0: no parent product
    std::uint32_t firstCode = 0;
    String name;
    String guid; // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex digits
    std::uint32_t secondCode = 0;
};

} // namespace nimbral
