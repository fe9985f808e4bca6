#pragma once

// A test program that links RefusedSockets.cpp can refuse Unix sockets when a case asks, as a sandbox may: socket or
// bind of the AF_UNIX family then fails with the errno given. Every other call goes to the C library.

namespace qvtest {

// From now on every socket(AF_UNIX, ...) fails with socketErr and every bind of a Unix socket with bindErr (0: that
// call is let through). Both 0 ends the refusals.
void refuseUnixSockets(int socketErr, int bindErr);

} // namespace qvtest
