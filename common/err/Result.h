#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace nimbral::gen {

// One outcome: where the code comes from (category) and the code itself. {0,0} is success.
// Categories: 0 none, 1 errno for its system text, 3 errno of a failed POSIX call, 5 the program's own codes,
// 50 a network-client code, 53 the error type of a cipher-library exception.
struct Result
{
    std::int32_t category = 0;
    std::int32_t code = 0;

    constexpr bool isSet() const noexcept { return category != 0 || code != 0; }
    constexpr bool isOk() const noexcept { return !isSet(); }
};

// The failing operation and its underlying cause.
struct Result2
{
    Result primary;
    Result secondary;

    constexpr bool isSet() const noexcept { return primary.isSet() || secondary.isSet(); }
    constexpr bool isOk() const noexcept { return !isSet(); }
};

struct Result3
{
    Result primary;
    Result secondary;
    Result tertiary;

    constexpr bool isSet() const noexcept { return primary.isSet() || secondary.isSet() || tertiary.isSet(); }
    constexpr bool isOk() const noexcept { return !isSet(); }
};

constexpr bool operator==(Result const& a, Result const& b) noexcept
{
    return a.category == b.category && a.code == b.code;
}
constexpr bool operator!=(Result const& a, Result const& b) noexcept
{
    return !(a == b);
}

constexpr bool operator==(Result2 const& a, Result2 const& b) noexcept
{
    return a.primary == b.primary && a.secondary == b.secondary;
}
constexpr bool operator!=(Result2 const& a, Result2 const& b) noexcept
{
    return !(a == b);
}

constexpr bool operator==(Result3 const& a, Result3 const& b) noexcept
{
    return a.primary == b.primary && a.secondary == b.secondary && a.tertiary == b.tertiary;
}
constexpr bool operator!=(Result3 const& a, Result3 const& b) noexcept
{
    return !(a == b);
}

// {3, err}: the errno of a failed POSIX call as a result.
constexpr Result errnoResult(int err) noexcept
{
    return {3, err};
}

// "category/code" in signed decimal, e.g. "5/4006".
std::string toString(Result const& r);
// The first record always; the second only when it is set.
std::string toString(Result const& r1, Result const& r2);
// As above, then the third only when it is set (a zero second record between set ones is skipped).
std::string toString(Result const& r1, Result const& r2, Result const& r3);
std::string toString(Result2 const& r);
std::string toString(Result3 const& r);

// Readable values in test failure messages.
void PrintTo(Result const& r, std::ostream* os);
void PrintTo(Result2 const& r, std::ostream* os);
void PrintTo(Result3 const& r, std::ostream* os);

} // namespace nimbral::gen
