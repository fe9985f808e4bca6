#pragma once

namespace thisapp {

// Makes a write to a pipe that its reader has left (SIGPIPE), or past the process's file-size limit (SIGXFSZ), fail
// as an error with its cause (EPIPE, EFBIG) instead of ending the process. Call once at the start of main.
void ignoreWriteSignals();

} // namespace thisapp
