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

    // True for categories whose texts describe the underlying cause (a system error number, a library's own
    // code) rather than what the program was doing.
    virtual bool isCauseCategory(int category) const;

    // The words the builder adds around the texts; a table that translates its texts words these in the same
    // language. "<what failed>: <cause>", with the full stop of what failed already dropped.
    virtual std::string joinedWithCause(std::string const& what, std::string const& cause) const;
    // "(error: <codes>)".
    virtual std::string codesText(std::string const& codes) const;

    // "<what failed>: <cause> (error: <codes>)". What failed is the first non-blank text of a non-cause record
    // (r1, r2, r3), else defaultText; the cause is the first non-blank text of a cause record. Either part may
    // be missing; "(error: <codes>)" alone when neither gives a text; an empty string when all three records
    // are zero.
    void buildMessage(std::string const& defaultText, gen::Result const& r1, gen::Result const& r2,
        gen::Result const& r3, std::string& out) const;

private:
    // The first non-blank text among the set records of the cause kind asked for; empty when none has one.
    std::string firstText(gen::Result const (&records)[3], bool cause) const;
    // What failed and its cause, either of which may be empty.
    std::string joined(std::string what, std::string const& cause) const;
};

} // namespace nimbral::err::internal
