// Links into a test program in place of the global operator new (FailingAllocation.h).
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

// 0: no allocation fails.
thread_local std::size_t t_failFrom = 0;
thread_local std::size_t t_refused = 0;

} // namespace

namespace qvtest {

FailingAllocations::FailingAllocations(std::size_t fromSize)
{
    t_failFrom = fromSize;
    t_refused = 0;
}

FailingAllocations::~FailingAllocations()
{
    t_failFrom = 0;
}

std::size_t FailingAllocations::refused() const
{
    return t_refused;
}

} // namespace qvtest

// The array, nothrow and sized forms of the standard library go through these two.
void* operator new(std::size_t size)
{
    if (t_failFrom != 0 && size >= t_failFrom) {
        ++t_refused;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept
{
    std::free(memory);
}
