#pragma once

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
    ASSERT_TRUE(out.good()) << path;
}

// A bundle under a temporary folder: its languages folder is <temp>/<name>.app/Contents/Resources/languages. A
// translation manager finds it once given appBundleDir().
class FakeBundle
{
public:
    explicit FakeBundle(const std::string& name)
        : m_name(name)
    {
        makeDirs(languagesDir());
    }

    // The folder that holds the bundle.
    const std::string& appBundleDir() const { return m_dir.path(); }
    std::string languagesDir() const { return m_dir / (m_name + ".app/Contents/Resources/languages"); }
    std::string language(const std::string& file) const { return languagesDir() + "/" + file; }
    const TempDir& dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::string m_name;
};

} // namespace i18ntest
