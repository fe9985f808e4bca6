#pragma once
// The C library's stat calls defined again in a test program, so that a stand-in can change what they answer: each
// passes the library's own answer through ADJUST(result, info), a function template over struct stat and struct
// stat64 that returns the result. statx, whose record differs, is each stand-in's own.
#include <dlfcn.h>
#include <sys/stat.h>

namespace qvtest::calls {

// The next definition of the call name: the C library's, behind the one a stand-in defines.
template <class Call>
Call real(char const* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace qvtest::calls

#define QV_STAT_CALL_THROUGH(ADJUST, NAME, RECORD, FIRST_PARAMS, FIRST_ARGS)                                           \
    extern "C" int NAME(FIRST_PARAMS, struct RECORD* info) noexcept                                                    \
    {                                                                                                                  \
        static auto const call = qvtest::calls::real<int (*)(FIRST_PARAMS, struct RECORD*)>(#NAME);                    \
        return ADJUST(call(FIRST_ARGS, info), info);                                                                   \
    }

// Defines stat, lstat, fstat and fstatat, and their 64-bit twins, each answering through ADJUST.
#define QV_STAT_CALLS_THROUGH(ADJUST)                                                                                  \
    QV_STAT_CALL_THROUGH(ADJUST, stat, stat, char const* path, path)                                                   \
    QV_STAT_CALL_THROUGH(ADJUST, lstat, stat, char const* path, path)                                                  \
    QV_STAT_CALL_THROUGH(ADJUST, fstat, stat, int fd, fd)                                                              \
    QV_STAT_CALL_THROUGH(ADJUST, stat64, stat64, char const* path, path)                                               \
    QV_STAT_CALL_THROUGH(ADJUST, lstat64, stat64, char const* path, path)                                              \
    QV_STAT_CALL_THROUGH(ADJUST, fstat64, stat64, int fd, fd)                                                          \
    extern "C" int fstatat(int folder, char const* path, struct stat* info, int flags) noexcept                        \
    {                                                                                                                  \
        static auto const call = qvtest::calls::real<int (*)(int, char const*, struct stat*, int)>("fstatat");         \
        return ADJUST(call(folder, path, info, flags), info);                                                          \
    }                                                                                                                  \
    extern "C" int fstatat64(int folder, char const* path, struct stat64* info, int flags) noexcept                    \
    {                                                                                                                  \
        static auto const call = qvtest::calls::real<int (*)(int, char const*, struct stat64*, int)>("fstatat64");     \
        return ADJUST(call(folder, path, info, flags), info);                                                          \
    }
