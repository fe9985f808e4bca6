/*
 * Lets the dialog and widget tests choose the algorithms an ICryptoAlgProvider reports: by default
 * every offered algorithm, enabled, or a list the test passes. setEnabled and setName change
 * entries after construction. The overrides answer from that list, and names come from the test's
 * overrides before the crypto library's own.
 */
#pragma once

// An algorithm provider for the dialog and widget tests: the application's offered list by default, or any list a
// test gives.

#include "crypto/Names.h"
#include "tables/OfferedAlgs.h"
#include "thisapp/CryptoAlgProvider.h"

#include <map>
#include <string>
#include <vector>

class CTestAlgProvider : public thisapp::ICryptoAlgProvider
{
public:
    // Each algorithm in kOfferedCryptoAlgs is listed in order and enabled.
    CTestAlgProvider()
    {
        for (thisapp::SAlg const& alg : thisapp::kOfferedCryptoAlgs)
            m_algs.push_back({alg, true});
    }
    explicit CTestAlgProvider(std::vector<thisapp::SCryptoAlg> algs)
        : m_algs(std::move(algs))
    { }

    // Replaces the display name of one algorithm id (an empty name included).
    void setName(nimbral::crypto::ESymAlg alg, std::string name) { m_names[alg] = std::move(name); }
    // at() throws std::out_of_range for an index outside the list, so a wrong index in a test
    // stops it.
    void setEnabled(int index, bool enabled) { m_algs.at(static_cast<std::size_t>(index)).enabled = enabled; }

    int cryptoAlgCount() const override { return static_cast<int>(m_algs.size()); }

    bool cryptoAlgAt(thisapp::SAlg& alg, bool& enabled, int index) const override
    {
        // For an index outside the list the result is false, and alg and enabled keep what they
        // held.
        if (index < 0 || index >= cryptoAlgCount())
            return false;
        alg = m_algs[static_cast<std::size_t>(index)].alg;
        enabled = m_algs[static_cast<std::size_t>(index)].enabled;
        return true;
    }

    std::string cryptoAlgName(thisapp::SAlg alg) const override
    {
        auto const named = m_names.find(alg.alg);
        // A name set through setName wins, even an empty one; any other algorithm gets
        // symAlgName's name.
        return named != m_names.end() ? named->second : nimbral::crypto::symAlgName(alg.alg);
    }

    bool isEnabledCryptoAlg(thisapp::SAlg const& alg) const override
    {
        for (thisapp::SCryptoAlg const& entry : m_algs) {
            // The first entry equal to alg decides. An algorithm missing from the list counts as
            // disabled.
            if (entry.alg == alg)
                return entry.enabled;
        }
        return false;
    }

private:
    std::vector<thisapp::SCryptoAlg> m_algs;
    std::map<nimbral::crypto::ESymAlg, std::string> m_names;
};
