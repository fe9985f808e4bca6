#pragma once

#include "file/ExecutablePath.h"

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

// Makes the executable path point into a bundle under a temporary folder, so the bundle's languages folder
// is <temp>/<name>.app/Contents/Resources/languages; restores the real path at the end.
class FakeBundle
{
public:
    explicit FakeBundle(const std::string& name)
        : m_name(name)
    {
        executable() = m_dir / (name + ".app/Contents/MacOS/" + name);
        nimbral::path::setExecutablePathSource([] { return executable(); });
        makeDirs(languagesDir());
    }
    ~FakeBundle() { nimbral::path::setExecutablePathSource(nullptr); }

    std::string languagesDir() const { return m_dir / (m_name + ".app/Contents/Resources/languages"); }
    std::string language(const std::string& file) const { return languagesDir() + "/" + file; }
    const TempDir& dir() const { return m_dir; }

private:
    static std::string& executable()
    {
        static std::string path;
        return path;
    }

    TempDir m_dir;
    std::string m_name;
};

} // namespace i18ntest
