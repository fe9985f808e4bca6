#pragma once

// A test program that links WatchRefusal.cpp can make the C library refuse new inotify instances (EMFILE), as it does
// once the user's instances are all in use (fs.inotify.max_user_instances).

namespace qvtest {

// While on, every inotify_init and inotify_init1 fails with EMFILE.
void refuseWatches(bool on);

} // namespace qvtest
