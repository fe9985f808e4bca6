#pragma once

#include "err/ErrMsgBuilder.h"

namespace thisapp {

// The application's error texts: its own codes (category 5) in translatable English, errno values
// (category 1) as the system describes them. Other categories have no text.
class CErrMsg : public nimbral::err::internal::CErrMsgBuilder<char>
{
public:
    bool message(int category, int code, std::string& out) const override;
};

} // namespace thisapp
