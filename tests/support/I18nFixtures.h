/*
 * Helpers that make folder trees and write whole files for the i18n tests.
 */
#pragma once

#include "FakeBundle.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace i18ntest {

using TempDir = ::TempDir;

inline void makeDirs(const std::string& path)
{
    std::filesystem::create_directories(path);
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // ASSERT_TRUE returns only from this helper on failure, so a caller goes on unless it checks
    // for a fatal failure.
    ASSERT_TRUE(out.good()) << path;
}

} // namespace i18ntest
