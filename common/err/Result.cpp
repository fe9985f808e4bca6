/*
 * Formats result records as "category/code" text for messages and logs, and as braced values for
 * test output.
 */
#include "err/Result.h"

#include <ostream>

namespace nimbral::gen {

std::string toString(Result const& r)
{
    return std::to_string(r.category) + "/" + std::to_string(r.code);
}

std::string toString(Result const& r1, Result const& r2)
{
    std::string text = toString(r1);
    // A zero second record is dropped, so {5,4003} with {0,0} gives "5/4003".
    if (r2.isSet())
        text += "," + toString(r2);
    return text;
}

std::string toString(Result const& r1, Result const& r2, Result const& r3)
{
    std::string text = toString(r1, r2);
    if (r3.isSet())
        text += "," + toString(r3);
    return text;
}

std::string toString(Result2 const& r)
{
    return toString(r.primary, r.secondary);
}

std::string toString(Result3 const& r)
{
    return toString(r.primary, r.secondary, r.tertiary);
}

void PrintTo(Result const& r, std::ostream* os)
{
    *os << '{' << toString(r) << '}';
}

// Unlike toString, every record is printed even when zero: {5,4003},{0,0} shows as "{5/4003,0/0}".
void PrintTo(Result2 const& r, std::ostream* os)
{
    *os << '{' << toString(r.primary) << ',' << toString(r.secondary) << '}';
}

void PrintTo(Result3 const& r, std::ostream* os)
{
    *os << '{' << toString(r.primary) << ',' << toString(r.secondary) << ',' << toString(r.tertiary) << '}';
}

} // namespace nimbral::gen
