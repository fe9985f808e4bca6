#include "err/ErrMsgBuilder.h"

#include "file/StringUtils.h"

namespace nimbral::err::internal {

bool CErrMsgBuilder<char>::textFor(gen::Result const& r, std::string& text) const
{
    if (!r.isSet())
        return false;
    std::string candidate;
    if (!message(r.category, r.code, candidate))
        return false;
    str::trim(candidate);
    if (candidate.empty())
        return false;
    text = candidate;
    return true;
}

void CErrMsgBuilder<char>::buildMessage(std::string const& defaultText, gen::Result const& r1, gen::Result const& r2,
    gen::Result const& r3, std::string& out) const
{
    if (!r1.isSet() && !r2.isSet() && !r3.isSet()) {
        out.clear();
        return;
    }
    std::string text;
    if (!textFor(r1, text) && !textFor(r2, text) && !textFor(r3, text)) {
        text = defaultText;
        str::trim(text);
    }
    std::string codes = r3.isSet() ? gen::toString(r1, r2, r3) : gen::toString(r1, r2);
    std::string tail = "(error: " + codes + ")";
    out = text.empty() ? tail : text + " " + tail;
}

} // namespace nimbral::err::internal
