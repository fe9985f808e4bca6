#pragma once

#include "crypto/Alg.h"

#include <string>

namespace thisapp {

using SAlg = nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg>;

// One algorithm the window offers; a disabled entry is listed but cannot be chosen.
struct SCryptoAlg
{
    SAlg alg;
    bool enabled = true;
};

// The window's list of offered algorithms, read by every widget that shows or chooses an algorithm.
class ICryptoAlgProvider
{
public:
    virtual ~ICryptoAlgProvider() = default;

    virtual int cryptoAlgCount() const = 0;
    // True and both outputs set for 0 <= index < count; false and both outputs untouched otherwise.
    virtual bool cryptoAlgAt(SAlg& alg, bool& enabled, int index) const = 0;
    // The display name (UTF-8) of the algorithm.
    virtual std::string cryptoAlgName(SAlg alg) const = 0;
    // The enabled flag of the listed entry; false when the pair is not listed.
    virtual bool isEnabledCryptoAlg(SAlg const& alg) const = 0;
};

} // namespace thisapp
