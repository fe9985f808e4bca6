#pragma once

#include "err/Result.h"

#include <curl/curl.h>

#include <string>
#include <vector>

namespace nimbral::curl {

// The libcurl entry points, looked up by name in a library opened at run time (libcurl is never linked).
// library is null exactly when the table is not loaded; then every pointer is null as well.
struct CurlFunctions
{
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* handle) = nullptr;
    void (*easyCleanup)(CURL* handle) = nullptr;
    CURLcode (*easyGetinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    CURL* (*easyDuphandle)(CURL* handle) = nullptr;
    void (*easyReset)(CURL* handle) = nullptr;
    CURLcode (*easyRecv)(CURL* handle, void* buffer, size_t length, size_t* received) = nullptr;
    CURLcode (*easySend)(CURL* handle, void const* buffer, size_t length, size_t* sent) = nullptr;
    curl_slist* (*slistAppend)(curl_slist* list, char const* text) = nullptr;
    void (*slistFreeAll)(curl_slist* list) = nullptr;
    void* library = nullptr;
};

// The name of the library file the program loads.
inline constexpr char kCurlLibraryName[] = "libcurl.so.4";

// The libcurl copy inside the running program's bundle (nimbral::path::appBundlePath),
// <name>.app/Contents/Frameworks/libcurl.so.4, for the program's file name executableName, when the program runs from
// <name>.app/Contents/MacOS/<name> (the bundle's name in any letter case); empty otherwise.
std::string curlLibraryPath(std::string const& executableName);
// The same for the program at the absolute path executable, named by its last component (tests).
std::string curlLibraryPathOf(std::string const& executable);

// Where the running program, named executableName, looks for libcurl, in order: the bundle's copy (only from a
// bundle), then the system's by its soname.
std::vector<std::string> curlLibraryCandidates(std::string const& executableName);

// Looks the twelve entry points up in library, into out in the order of the table; the first one missing gives
// {5,91} (the pointers found before it stay filled until the caller clears the table). out.library is left alone: the
// caller keeps the handle there only once every entry point was found.
gen::Result loadCurlFunctions(CurlFunctions& out, void* library);

// Opens the first of the candidates that the loader accepts and fills the table from it. {5,42} when none opens;
// the entry points' result otherwise, with the library closed and the table cleared on failure. path names the
// file that was loaded or, on failure, every file tried. A table that is already loaded is kept: {0,0}.
gen::Result loadCurlLibrary(CurlFunctions& table, std::vector<std::string> const& candidates, std::string& path);

} // namespace nimbral::curl
