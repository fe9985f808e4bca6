#pragma once

#include "err/ErrMsgBuilder.h"

namespace thisapp {

// The application's error texts: its own codes (category 5) in translatable English, and the errno values of
// category 1 as the system describes them. Other categories have no text: a message for them takes the next
// record's text or the caller's default.
class CErrMsg : public nimbral::err::internal::CErrMsgBuilder<char>
{
public:
    // The secret a job was given: a text that blames a wrong secret names the one the user typed.
    enum class ESecret
    {
        Password,
        Key, // a key and an IV
    };

    CErrMsg() = default;
    explicit CErrMsg(ESecret secret)
        : m_secret(secret)
    { }

    // For category 1 out is emptied when the system has no description; the answer is then false.
    bool message(int category, int code, std::string& out) const override;

private:
    ESecret m_secret = ESecret::Password;
};

} // namespace thisapp
