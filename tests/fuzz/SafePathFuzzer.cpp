// The safe path rules of the languages folder: a name from a list or translation file resolves to an existing
// path inside the folder, in canonical form, or to nothing; names that are empty, absolute or climb with ".."
// give nothing; and every other name whose target really lies inside the folder is found.
//
// The folder holds files, a subfolder, links inside and links out of it, and a sibling folder whose name
// begins with the folder's own name.
#include "FuzzSupport.h"

#include "i18n/SafePath.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

std::string realPath(std::string const& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// Made once per process: <scratch>/langs is the folder under test.
std::string const& languagesFolder()
{
    static std::string const folder = [] {
        fs::path const base = qvfuzz::scratchFolder();
        fs::create_directories(base / "langs/sub/deeper");
        fs::create_directories(base / "outside");
        fs::create_directories(base / "langs2");
        for (char const* file : {"langs/en.tr", "langs/sub/de.tr", "langs/sub/deeper/fr.tr", "langs/..x.tr",
                 "outside/secret.tr", "langs2/evil.tr"})
            qvfuzz::writeScratchFile(file, "x");
        fs::create_symlink("sub/de.tr", base / "langs/link_in");
        fs::create_symlink("../outside/secret.tr", base / "langs/link_out");
        fs::create_symlink("../outside", base / "langs/dir_out");
        fs::create_symlink("../langs2/evil.tr", base / "langs/link_sibling");
        fs::create_symlink("/", base / "langs/root");
        fs::create_symlink("..", base / "langs/sub/up");
        return realPath((base / "langs").string());
    }();
    return folder;
}

bool climbs(std::string const& name)
{
    std::size_t start = 0;
    for (;;) {
        std::size_t const end = name.find('/', start);
        if (name.substr(start, end == std::string::npos ? std::string::npos : end - start) == "..")
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

bool inside(std::string const& folder, std::string const& path)
{
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    std::string const name = input.untilNul();
    std::string const& folder = languagesFolder();

    std::string const resolved = nimbral::i18n::internal::resolveInside(folder, name);
    if (!resolved.empty()) {
        QV_FUZZ_CHECK(inside(folder, resolved));
        QV_FUZZ_CHECK(realPath(resolved) == resolved);
    }
    if (name.empty() || name[0] == '/' || climbs(name)) {
        QV_FUZZ_CHECK(resolved.empty());
        return 0;
    }
    std::string const target = realPath(folder + "/" + name);
    QV_FUZZ_CHECK(resolved == (inside(folder, target) ? target : std::string()));
    return 0;
}
