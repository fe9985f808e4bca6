#pragma once

// A lock that someone else holds on a file, of every kind a program on Linux may take: a record lock (fcntl, lockf) of
// a process or of an open file description, or a flock() lock; held by a job of this program where it holds the
// file's write claim beside, as jobs do.

#include "ForkedChild.h"

#include "io/UniqueFd.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/WriteClaim.h"

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>

namespace qvtest {

enum class ELockKind
{
    ProcessRecord, // F_SETLK: a process's classic lock, as lockf takes it
    DescriptionRecord, // F_OFD_SETLK: the lock of an open file description
    Flock,
};

struct SOthersLock
{
    ELockKind kind;
    bool write;
    // The write claim taken first, as a job takes it.
    bool claimed = false;
    off_t start = 0;
    off_t length = 0; // 0: to the end, however far
};

// Takes lock on the file at path through a descriptor of its own (the claim in claim): the descriptor, which holds the
// lock until it is closed, or an empty one where the lock or the claim could not be taken.
inline nimbral::io::CUniqueFd takeLock(
    std::string const& path, SOthersLock const& lock, thisapp::internal::CWriteClaim& claim)
{
    nimbral::io::CUniqueFd fd(::open(path.c_str(), (lock.write ? O_RDWR : O_RDONLY) | O_CLOEXEC));
    struct stat info
    {
    };
    if (!fd || ::fstat(fd.get(), &info) != 0)
        return {};
    if (lock.claimed && claim.take(thisapp::internal::SFileId::fromStat(info)) != 0)
        return {};
    if (lock.kind == ELockKind::Flock)
        return ::flock(fd.get(), (lock.write ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 ? std::move(fd)
                                                                                  : nimbral::io::CUniqueFd();
    struct flock range
    {
    };
    range.l_type = lock.write ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = lock.start;
    range.l_len = lock.length;
    int const command = lock.kind == ELockKind::ProcessRecord ? F_SETLK : F_OFD_SETLK;
    return ::fcntl(fd.get(), command, &range) == 0 ? std::move(fd) : nimbral::io::CUniqueFd();
}

// A forked child that holds lock on the file at path until killChild ends it; -1 where it could not take it.
inline pid_t holdLockInChild(std::string const& path, SOthersLock const& lock)
{
    return startHolder([&] {
        // Held by the child until it is killed.
        static thisapp::internal::CWriteClaim claim;
        static nimbral::io::CUniqueFd held;
        held = takeLock(path, lock, claim);
        return held.valid();
    });
}

} // namespace qvtest
