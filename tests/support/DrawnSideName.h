#pragma once

#include "thisapp/SideFileName.h"

#include <string>

namespace qvtest {

// A side name drawn as a job draws one; empty where the system gave no random bytes.
inline std::string drawnSideName(std::string const& name, char const* mark)
{
    std::string side;
    return thisapp::internal::sideFileName(name, mark, side) == 0 ? side : std::string();
}

} // namespace qvtest
