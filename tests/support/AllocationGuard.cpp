#include "AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long allocationsOnThisThread = 0;
}

AllocationGuard::AllocationGuard() : startCount (allocationsOnThisThread) {}
AllocationGuard::~AllocationGuard() = default;

long AllocationGuard::getCount() const
{
    return allocationsOnThisThread - startCount;
}

void* operator new (std::size_t size)
{
    ++allocationsOnThisThread;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
