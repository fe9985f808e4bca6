/*
 * Helpers for suites parameterised over the catalogue: caseName names each test by its case label,
 * and casesWhere returns the entries a predicate keeps, in catalogue order.
 */
#pragma once

#include "InstanceCases.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qvtest {

inline std::string caseName(const testing::TestParamInfo<InstanceCase>& info)
{
    return info.param.label;
}

inline std::vector<InstanceCase> casesWhere(const std::function<bool(const InstanceCase&)>& keep)
{
    std::vector<InstanceCase> out;
    for (const auto& c : instanceCases())
        if (keep(c))
            out.push_back(c);
    return out;
}

} // namespace qvtest
