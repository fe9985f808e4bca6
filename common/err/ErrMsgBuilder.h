#pragma once

#include "err/Result.h"

#include <string>

namespace nimbral::err::internal {

// Turns up to three result records into one user-facing sentence; the texts come from message().
template <class C>
class CErrMsgBuilder;

template <>
class CErrMsgBuilder<char>
{
public:
    virtual ~CErrMsgBuilder() = default;

    // True when it has a text for the pair (out replaced); false leaves out alone.
    virtual bool message(int category, int code, std::string& out) const = 0;

    // "<text> (error: <codes>)", the text taken from r1, r2, r3 or defaultText, the first that gives a
    // non-blank one; "(error: <codes>)" when none does; an empty string when all three records are zero.
    void buildMessage(std::string const& defaultText, gen::Result const& r1, gen::Result const& r2,
        gen::Result const& r3, std::string& out) const;

private:
    bool textFor(gen::Result const& r, std::string& text) const;
};

} // namespace nimbral::err::internal
