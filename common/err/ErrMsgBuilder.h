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

    // "<text> (error: <codes>)": the text is the first non-blank one of the set records r1, r2, r3, else
    // defaultText; "(error: <codes>)" alone when none gives a text; an empty string when all three records are zero.
    void buildMessage(std::string const& defaultText, gen::Result const& r1, gen::Result const& r2,
        gen::Result const& r3, std::string& out) const;

private:
    // The record's text without surrounding white space; empty when the record is zero or has none.
    std::string textOf(gen::Result const& r) const;
};

} // namespace nimbral::err::internal
