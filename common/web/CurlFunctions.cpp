#include "web/CurlFunctions.h"

#include "err/CauseText.h"
#include "file/BundlePath.h"
#include "file/ExecutablePath.h"
#include "file/PathUtils.h"
#include "file/StringUtils.h"

#include <atomic>

#include <dlfcn.h>

namespace nimbral::curl {

namespace {

constexpr char kBundleSuffix[] = ".app";

template <class Fn>
bool lookUp(void* library, char const* name, Fn& entry)
{
    void* const symbol = ::dlsym(library, name);
    if (symbol == nullptr)
        return false;
    entry = reinterpret_cast<Fn>(symbol);
    return true;
}

// libcurl's own words for its codes, for error messages and log lines; set once a library is loaded, which is
// never unmapped, so the pointer stays good.
std::atomic<char const* (*)(CURLcode)> easyStrerror{nullptr};

std::string curlCodeText(int code)
{
    auto const describe = easyStrerror.load();
    char const* const text = describe != nullptr ? describe(static_cast<CURLcode>(code)) : nullptr;
    return text != nullptr ? std::string(text) : std::string();
}

void offerCodeTexts(void* library)
{
    char const* (*describe)(CURLcode) = nullptr;
    if (lookUp(library, "curl_easy_strerror", describe)) {
        easyStrerror.store(describe);
        err::setCurlTextSource(&curlCodeText);
    }
}

// The libcurl copy of the bundle of the program at the path executable, which is <bundle>/Contents/MacOS/<name>;
// empty for any other path, so also when name is not the executable's own.
std::string bundledCurlPath(std::string const& executable, std::string const& name)
{
    // Only a program that runs from its bundle has the bundle's Frameworks folder beside it. Anywhere else,
    // "../../Frameworks" is a folder of whoever owns the parent folders, so nothing is loaded from it. The bundle's
    // folder is named after the program in any letter case, as the bundle's own file system reads names
    // ("Quorvane.app" holds "quorvane").
    std::string const bundle = path::appBundlePathOf(executable);
    bool const inBundle = !bundle.empty() && bundle.front() == '/' && !name.empty()
        && executable == bundle + "/Contents/MacOS/" + name
        && str::equalsNoCase(path::lastComponent(bundle), name + kBundleSuffix);
    if (!inBundle)
        return {};
    std::string path = bundle;
    path::join(path, "Contents");
    path::join(path, "Frameworks");
    path::join(path, kCurlLibraryName);
    return path;
}

} // namespace

std::string curlLibraryPath(std::string const& executableName)
{
    return bundledCurlPath(path::executablePath(), executableName);
}

std::string curlLibraryPathOf(std::string const& executable)
{
    return bundledCurlPath(executable, path::lastComponent(executable));
}

std::vector<std::string> curlLibraryCandidates(std::string const& executableName)
{
    std::vector<std::string> candidates;
    std::string const bundled = curlLibraryPath(executableName);
    if (!bundled.empty())
        candidates.push_back(bundled);
    candidates.emplace_back(kCurlLibraryName);
    return candidates;
}

gen::Result loadCurlFunctions(CurlFunctions& out, void* library)
{
    bool const found = lookUp(library, "curl_global_init", out.globalInit)
        && lookUp(library, "curl_easy_init", out.easyInit) && lookUp(library, "curl_easy_setopt", out.easySetopt)
        && lookUp(library, "curl_easy_perform", out.easyPerform)
        && lookUp(library, "curl_easy_cleanup", out.easyCleanup)
        && lookUp(library, "curl_easy_getinfo", out.easyGetinfo)
        && lookUp(library, "curl_easy_duphandle", out.easyDuphandle)
        && lookUp(library, "curl_easy_reset", out.easyReset) && lookUp(library, "curl_easy_recv", out.easyRecv)
        && lookUp(library, "curl_easy_send", out.easySend) && lookUp(library, "curl_slist_append", out.slistAppend)
        && lookUp(library, "curl_slist_free_all", out.slistFreeAll);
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
        // Never unmapped: a stopped check may leave a name lookup running on libcurl's own thread, inside
        // libcurl's code, after the caller has let the library go.
        library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_NODELETE);
        if (library != nullptr) {
            path = candidate;
            break;
        }
    }
    if (library == nullptr)
        return {5, 42};

    gen::Result const r = loadCurlFunctions(table, library);
    if (r.isSet()) {
        ::dlclose(library);
        table = CurlFunctions{};
        return r;
    }
    table.library = library;
    offerCodeTexts(library);
    return r;
}

} // namespace nimbral::curl
