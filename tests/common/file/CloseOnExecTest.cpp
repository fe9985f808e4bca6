#include "file/DetectEncoding.h"
#include "file/TextFileReader.h"
#include "file/Utf8FileReader.h"
#include "io/IStreamFile.h"
#include "io/IStreamUtf8File.h"
#include "io/OStreamFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Programs the window starts (the output's folder, a link, the log) must inherit none of the process's files: every
// file the streams and readers hold open closes on exec.
namespace {

// The descriptors of this process open on path, each with whether it closes on exec.
std::vector<std::pair<int, bool>> descriptorsOn(std::string const& path)
{
    std::vector<std::pair<int, bool>> found;
    char real[PATH_MAX];
    if (::realpath(path.c_str(), real) == nullptr)
        return found;
    DIR* const listing = ::opendir("/proc/self/fd");
    if (listing == nullptr)
        return found;
    while (dirent const* entry = ::readdir(listing)) {
        int const fd = std::atoi(entry->d_name);
        char target[PATH_MAX];
        ssize_t const length
            = ::readlink(("/proc/self/fd/" + std::string(entry->d_name)).c_str(), target, sizeof target - 1);
        if (entry->d_name[0] == '.' || length <= 0 || std::string(target, length) != real)
            continue;
        found.emplace_back(fd, (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    }
    ::closedir(listing);
    return found;
}

struct SOpener
{
    char const* name;
    // Whether what it opens keeps a descriptor open; one that keeps none cannot hand one on either.
    bool keepsDescriptor;
    // Opens path and gives what holds it open.
    std::function<std::shared_ptr<void>(std::string const&)> open;
};

// Opens path with a fresh Object through open, which gives the open's result, and keeps the object.
template <class Object, class Open>
std::shared_ptr<void> keepOpen(std::string const& path, Open open)
{
    auto object = std::make_shared<Object>();
    EXPECT_EQ(nimbral::gen::Result{}, open(*object, path.c_str()));
    return object;
}

template <class Reader>
std::shared_ptr<void> keepReader(std::string const& path)
{
    return keepOpen<Reader>(path, [](Reader& reader, char const* name) { return reader.open(name, 0); });
}

using nimbral::io::IStreamFile;
using nimbral::io::IStreamUtf8File;
using nimbral::io::OStreamFile;

std::vector<SOpener> const kOpeners = {
    {"IStreamFile::open", true,
        [](std::string const& path) {
            return keepOpen<IStreamFile>(path, [](IStreamFile& in, char const* name) { return in.open(name); });
        }},
    {"IStreamFile::openRegular", true,
        [](std::string const& path) {
            return keepOpen<IStreamFile>(path, [](IStreamFile& in, char const* name) { return in.openRegular(name); });
        }},
    {"OStreamFile::open", true,
        [](std::string const& path) {
            return keepOpen<OStreamFile>(
                path, [](OStreamFile& out, char const* name) { return out.open(name, false); });
        }},
    {"IStreamUtf8File::open", true,
        [](std::string const& path) {
            return keepOpen<IStreamUtf8File>(path, [](IStreamUtf8File& in, char const* name) { return in.open(name); });
        }},
    {"Utf8FileReader", true, keepReader<nimbral::file::Utf8FileReader>},
    {"TextFileReader", false, keepReader<nimbral::file::internal::TextFileReader<char>>},
};

} // namespace

TEST(CloseOnExecTest, EveryFileHeldOpenClosesOnExec)
{
    TempDir dir;
    std::string const path = dir.write("file.txt", "line one\nline two\n");
    for (SOpener const& opener : kOpeners) {
        SCOPED_TRACE(opener.name);
        std::shared_ptr<void> const held = opener.open(path);
        auto const descriptors = descriptorsOn(path);
        EXPECT_EQ(opener.keepsDescriptor, !descriptors.empty());
        for (auto const& [fd, closesOnExec] : descriptors)
            EXPECT_TRUE(closesOnExec) << "descriptor " << fd;
    }
}
