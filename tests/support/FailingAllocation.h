#pragma once

// A test program that links FailingAllocation.cpp takes the global operator new from it: while a scope asks, every
// allocation of at least a given size made by the scope's own thread throws std::bad_alloc, as when memory runs out.
// Smaller allocations, and those of other threads, are served from malloc as usual. The C library's own allocations
// (libcurl's, say) are not affected.

#include <cstddef>

namespace qvtest {

class FailingAllocations
{
public:
    explicit FailingAllocations(std::size_t fromSize);
    FailingAllocations(FailingAllocations const&) = delete;
    FailingAllocations& operator=(FailingAllocations const&) = delete;
    ~FailingAllocations();

    // How many allocations of this thread were refused while the scope lived.
    std::size_t refused() const;
};

} // namespace qvtest
