#include "err/ErrMsgBuilder.h"

namespace nimbral::err::internal {

namespace {

constexpr char const* WhiteSpace = " \t\n\v\f\r";

std::string trimmed(std::string const& s)
{
    auto const begin = s.find_first_not_of(WhiteSpace);
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(WhiteSpace) - begin + 1);
}

} // namespace

bool CErrMsgBuilder<char>::isCauseCategory(int) const
{
    return false;
}

std::string CErrMsgBuilder<char>::joinedWithCause(std::string const& what, std::string const& cause) const
{
    return what + ": " + cause;
}

std::string CErrMsgBuilder<char>::codesText(std::string const& codes) const
{
    return "(error: " + codes + ")";
}

// "Failed to encrypt file." reads as a heading before its cause: "Failed to encrypt file: Is a directory".
std::string CErrMsgBuilder<char>::joined(std::string what, std::string const& cause) const
{
    if (what.empty())
        return cause;
    if (cause.empty())
        return what;
    if (what.back() == '.')
        what.pop_back();
    return joinedWithCause(what, cause);
}

std::string CErrMsgBuilder<char>::firstText(gen::Result const (&records)[3], bool cause) const
{
    for (auto const& r : records) {
        if (!r.isSet() || isCauseCategory(r.category) != cause)
            continue;
        std::string text;
        if (message(r.category, r.code, text) && !(text = trimmed(text)).empty())
            return text;
    }
    return {};
}

void CErrMsgBuilder<char>::buildMessage(std::string const& defaultText, gen::Result const& r1, gen::Result const& r2,
    gen::Result const& r3, std::string& out) const
{
    if (!r1.isSet() && !r2.isSet() && !r3.isSet()) {
        out.clear();
        return;
    }
    gen::Result const records[] = {r1, r2, r3};
    std::string what = firstText(records, false);
    if (what.empty())
        what = trimmed(defaultText);
    std::string const text = joined(what, firstText(records, true));
    std::string const codes = r3.isSet() ? gen::toString(r1, r2, r3) : gen::toString(r1, r2);
    std::string const tail = codesText(codes);
    out = text.empty() ? tail : text + " " + tail;
}

} // namespace nimbral::err::internal
