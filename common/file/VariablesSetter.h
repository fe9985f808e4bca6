#pragma once

#include "err/Result.h"

#include <string>

namespace nimbral::vars::internal {

// Extra information handed with a variable; the properties reader always passes {false, 1}.
struct SVariableOptions
{
    bool flag = false;
    int mode = 1;
};

// Receives name and value pairs, for example from the properties reader.
template <class C>
class IVariablesSetter
{
public:
    virtual ~IVariablesSetter() = default;
    virtual gen::Result setVariable(std::basic_string<C> const& name, std::basic_string<C> const& value) = 0;
    virtual gen::Result setVariable(
        std::basic_string<C> const& name, std::basic_string<C> const& value, SVariableOptions const& options)
        = 0;
};

} // namespace nimbral::vars::internal
