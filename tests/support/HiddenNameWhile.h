#pragma once

// A test program that links HiddenNameWhile.cpp can play a file system that keeps the name of an open file that the
// program unlinks, hidden, a while after the program's own last close of it: on a FUSE file system (libfuse keeps such
// a name, ".fuse_hidden*", until the file's last close), the name is unlinked while another descriptor of the file is
// held, and that one is closed only once the program has waited a few times. Every call goes on to the C library.

#include <functional>
#include <string>

namespace qvtest {

// From now on the next unlinkat of a name that contains part, where its file has another name too (the unlink that
// ends a rename made of a link and an unlink), first opens that name for reading and holds the descriptor, until the
// program has paused (usleep) pauses times from then on; act runs (once) at its first pause, as another program acting
// in that while. An empty part: none, and a descriptor still held is closed.
void keepHiddenName(std::string const& part, int pauses, std::function<void()> act);

// How many times the program paused while the descriptor was held.
int pausesWhileHidden();

} // namespace qvtest
