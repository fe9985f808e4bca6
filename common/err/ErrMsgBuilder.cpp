/*
 * Builds one error line from up to three result records: the first record with a non-blank text
 * supplies the words, the default text stands in when none does, and the codes of the set records
 * follow in parentheses.
 */
#include "err/ErrMsgBuilder.h"

namespace nimbral::err::internal {

namespace {

constexpr char const* WhiteSpace = " \t\n\v\f\r";

std::string trimmed(std::string const& s)
{
    auto const begin = s.find_first_not_of(WhiteSpace);
    if (begin == std::string::npos)
        return {};
    // E.g. "  Busy \n": begin 2, last non-blank 5, length 5 - 2 + 1 = 4, giving "Busy". An empty
    // or all-blank string returns early.
    return s.substr(begin, s.find_last_not_of(WhiteSpace) - begin + 1);
}

} // namespace

std::string CErrMsgBuilder<char>::textOf(gen::Result const& r) const
{
    std::string text;
    // Short-circuit: a zero record never reaches message(), so a derived class is never asked
    // about {0,0}.
    if (!r.isSet() || !message(r.category, r.code, text))
        return {};
    return trimmed(text);
}

void CErrMsgBuilder<char>::buildMessage(std::string const& defaultText, gen::Result const& r1, gen::Result const& r2,
    gen::Result const& r3, std::string& out) const
{
    if (!r1.isSet() && !r2.isSet() && !r3.isSet()) {
        out.clear();
        return;
    }
    std::string text;
    for (gen::Result const* r : {&r1, &r2, &r3}) {
        text = textOf(*r);
        if (!text.empty())
            break;
    }
    if (text.empty())
        text = trimmed(defaultText);
    // r1 is always printed, even when zero: r1 {0,0} with r2 {5,8} gives "0/0,5/8".
    std::string const codes = r3.isSet() ? gen::toString(r1, r2, r3) : gen::toString(r1, r2);
    std::string const tail = "(error: " + codes + ")";
    out = text.empty() ? tail : text + " " + tail;
}

} // namespace nimbral::err::internal
