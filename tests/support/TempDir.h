#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// A fresh folder under the system temp folder, removed with everything in it at the end of the test.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "nimbral-test-XXXXXX").string();
        char const* made = ::mkdtemp(pattern.data());
        // A test without its folder cannot run; stop it loudly rather than write into the working folder.
        if (made == nullptr)
            throw std::runtime_error("cannot make a temporary folder under " + pattern);
        m_path = made;
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::string const& path() const { return m_path; }
    std::string path(std::string const& name) const { return m_path + "/" + name; }
    std::string operator/(std::string const& name) const { return path(name); }

    std::string write(std::string const& name, std::string const& bytes) const
    {
        std::string file = path(name);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    std::string read(std::string const& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};
