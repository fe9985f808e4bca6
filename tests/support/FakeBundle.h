#pragma once

#include "file/BundlePath.h"
#include "file/PathUtils.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace i18ntest {

// A bundle where the translation manager of the running test program looks for one: beside the program's own bundle
// folder, <nimbral::path::appBundleDir()>/<name>.app, with an empty Contents/Resources/languages folder. Its name is
// the given stem with a unique ending, so test programs running at the same time never share one; the manager finds
// it once given name() as its bundle name. Removed, with everything in it, at the end.
class FakeBundle
{
public:
    explicit FakeBundle(std::string const& stem)
    {
        // mkdtemp makes the name ours: only the holder of "<name>" makes "<name>.app".
        std::string pattern = nimbral::path::appBundleDir() + "/" + stem + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a folder beside the test program's bundle: " + pattern);
        m_reserved = pattern;
        m_name = nimbral::path::lastComponent(m_reserved);
        std::filesystem::create_directories(languagesDir());
    }
    ~FakeBundle()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path(), ignored);
        std::filesystem::remove_all(m_reserved, ignored);
    }
    FakeBundle(FakeBundle const&) = delete;
    FakeBundle& operator=(FakeBundle const&) = delete;

    // The bundle name to give the translation manager.
    std::string const& name() const { return m_name; }
    // The bundle folder, <name>.app.
    std::string path() const { return m_reserved + ".app"; }
    std::string languagesDir() const { return path() + "/Contents/Resources/languages"; }
    std::string language(std::string const& file) const { return languagesDir() + "/" + file; }
    // The translation list: the bundle name in lower case with ".langs.xml".
    std::string listPath() const
    {
        std::string file = m_name;
        for (char& c : file)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return language(file + ".langs.xml");
    }

private:
    std::string m_reserved;
    std::string m_name;
};

} // namespace i18ntest
