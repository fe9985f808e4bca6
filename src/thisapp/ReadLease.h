#pragma once

#include "io/UniqueFd.h"

namespace thisapp::internal {

// A read lease on one file, held while this lives: the kernel grants it only while no program holds the file open for
// writing (or mapped shared and writable), and from then on a program that opens the file for writing, or truncates
// it, waits until the lease is let go (at most the system's lease-break time, 45 s by default), while the holder is
// told that the lease is broken. So a lease held from a look at the file until a step that rests on that look keeps
// every writer out in between, and tells of any that asked.
class CReadLease
{
public:
    // What take found.
    enum class ETaken
    {
        // Held until this object ends.
        Held,
        // Refused: a program holds the file for writing, or holds a write lease on it (Samba's oplocks, an NFS
        // server's delegations), and can still change it.
        HeldByWriter,
        // Nobody can ask: anything but a regular file (never opened), a file that is not this user's (and no right to
        // take leases), a file system without leases, leases turned off, or a file that cannot be opened for reading.
        // What the caller knew without asking decides.
        Unavailable,
    };

    CReadLease() = default;
    ~CReadLease() { release(); }
    CReadLease(CReadLease const&) = delete;
    CReadLease& operator=(CReadLease const&) = delete;

    // Takes a lease on the file open as entry (which may be opened with O_PATH), through a new read-only descriptor of
    // that very file. A lease held already is let go first.
    ETaken take(int entry);

    // Whether a lease was taken and a program has asked since to open the file for writing (or to cut it): it waits
    // for the lease, but may change the file the moment it is let go. False while the lease stands, or where none was
    // taken.
    bool broken() const;

    // Lets go of the lease, so that a program waiting to write goes on.
    void release();

private:
    nimbral::io::CUniqueFd m_file;
};

} // namespace thisapp::internal
