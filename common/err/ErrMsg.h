#pragma once

#include "err/ErrMsgBuilder.h"

namespace thisapp {

// The application's error texts: its own codes (category 5) in translatable English; errno values (categories 1
// and 3) as the system describes them; libcurl's codes (category 50) in libcurl's own words once it is loaded.
// The last three name the cause and follow the program's text in a built message.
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

    bool message(int category, int code, std::string& out) const override;
    bool isCauseCategory(int category) const override;
    // The builder's own words, translated like the texts ("QObject"), so that a message reads in one language.
    std::string joinedWithCause(std::string const& what, std::string const& cause) const override;
    std::string codesText(std::string const& codes) const override;

private:
    ESecret m_secret = ESecret::Password;
};

} // namespace thisapp
