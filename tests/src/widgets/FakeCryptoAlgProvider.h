#pragma once

#include "app/tables/OfferedAlgs.h"
#include "crypto/Names.h"
#include "thisapp/CryptoAlgProvider.h"

#include <QMetaType>

#include <vector>

Q_DECLARE_METATYPE(thisapp::SAlg)

// A provider over the program's offered list, as the main window serves it; entries can be switched off.
class FakeCryptoAlgProvider : public thisapp::ICryptoAlgProvider
{
public:
    FakeCryptoAlgProvider()
    {
        for (const thisapp::SAlg& alg : thisapp::kOfferedCryptoAlgs)
            m_algs.push_back({alg, true});
    }

    void setEnabled(int index, bool enabled) { m_algs.at(static_cast<std::size_t>(index)).enabled = enabled; }

    int cryptoAlgCount() const override { return static_cast<int>(m_algs.size()); }

    bool cryptoAlgAt(thisapp::SAlg& alg, bool& enabled, int index) const override
    {
        if (index < 0 || index >= cryptoAlgCount())
            return false;
        alg = m_algs[static_cast<std::size_t>(index)].alg;
        enabled = m_algs[static_cast<std::size_t>(index)].enabled;
        return true;
    }

    std::string cryptoAlgName(thisapp::SAlg alg) const override { return nimbral::crypto::symAlgName(alg.alg); }

    bool isEnabledCryptoAlg(thisapp::SAlg const& alg) const override
    {
        for (const thisapp::SCryptoAlg& entry : m_algs) {
            if (entry.alg == alg)
                return entry.enabled;
        }
        return false;
    }

private:
    std::vector<thisapp::SCryptoAlg> m_algs;
};
