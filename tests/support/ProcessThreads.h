#pragma once

// Counting the threads of the test process, for tests that check a component leaves none of its own behind.

#include <chrono>
#include <cstddef>
#include <dirent.h>
#include <thread>

namespace qvtest {

// Threads of this process as the system lists them now.
inline std::size_t threadCount()
{
    std::size_t count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(dir);
    }
    return count;
}

// True once the process is back to count threads within about maxMs: a thread that was joined can stay listed for
// a moment while the system releases it.
inline bool threadsReturnTo(std::size_t count, int maxMs = 5000)
{
    for (int i = 0; i < maxMs && threadCount() != count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return threadCount() == count;
}

} // namespace qvtest
