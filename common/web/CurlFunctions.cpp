#include "web/CurlFunctions.h"

#include "file/BundlePath.h"
#include "file/PathUtils.h"

#include <dlfcn.h>

namespace nimbral::curl {

namespace {

template <class Fn>
bool lookUp(void* library, char const* name, Fn& entry)
{
    void* const symbol = ::dlsym(library, name);
    if (symbol == nullptr)
        return false;
    entry = reinterpret_cast<Fn>(symbol);
    return true;
}

} // namespace

std::string curlLibraryPath()
{
    // Taken from the bundle the executable sits in rather than from the executable's name, so a bundle named
    // differently from its program still finds its copy.
    std::string path = path::appBundlePath();
    if (path.empty())
        return {};
    path::join(path, "Contents");
    path::join(path, "Frameworks");
    path::join(path, kCurlLibraryName);
    return path;
}

std::vector<std::string> curlLibraryCandidates()
{
    std::vector<std::string> candidates;
    std::string const bundled = curlLibraryPath();
    if (!bundled.empty())
        candidates.push_back(bundled);
    candidates.emplace_back(kCurlLibraryName);
    return candidates;
}

gen::Result loadCurlFunctions(CurlFunctions& table)
{
    void* const library = table.library;
    bool const found = lookUp(library, "curl_global_init", table.globalInit)
        && lookUp(library, "curl_easy_init", table.easyInit) && lookUp(library, "curl_easy_setopt", table.easySetopt)
        && lookUp(library, "curl_easy_perform", table.easyPerform)
        && lookUp(library, "curl_easy_cleanup", table.easyCleanup)
        && lookUp(library, "curl_easy_getinfo", table.easyGetinfo)
        && lookUp(library, "curl_easy_duphandle", table.easyDuphandle)
        && lookUp(library, "curl_easy_reset", table.easyReset) && lookUp(library, "curl_easy_recv", table.easyRecv)
        && lookUp(library, "curl_easy_send", table.easySend) && lookUp(library, "curl_slist_append", table.slistAppend)
        && lookUp(library, "curl_slist_free_all", table.slistFreeAll);
    return found ? gen::Result{} : gen::Result{5, 91};
}

gen::Result loadCurlLibrary(CurlFunctions& table, std::vector<std::string> const& candidates, std::string& path)
{
    path.clear();
    if (table.library != nullptr)
        return {};
    void* library = nullptr;
    for (std::string const& candidate : candidates) {
        if (!path.empty())
            path += "', '";
        path += candidate;
        library = ::dlopen(candidate.c_str(), RTLD_NOW);
        if (library != nullptr) {
            path = candidate;
            break;
        }
    }
    if (library == nullptr)
        return {5, 42};

    table.library = library;
    gen::Result const r = loadCurlFunctions(table);
    if (r.isSet()) {
        ::dlclose(library);
        table = CurlFunctions{};
    }
    return r;
}

} // namespace nimbral::curl
