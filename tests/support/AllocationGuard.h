#pragma once

/**
    Counts heap allocations made on the calling thread while it is alive: operator new
    and new[], and malloc, calloc, realloc (but for a size of 0), aligned_alloc,
    posix_memalign and memalign, which JUCE's HeapBlock, Array and AudioBuffer use.
    The counting functions live in AllocationGuard.cpp, linked into every test program;
    they count the allocations of every library the program loads, the plug-in among them.
*/
class AllocationGuard
{
public:
    AllocationGuard();
    ~AllocationGuard();

    /** Allocations on this thread since the guard was made. */
    long getCount() const;

private:
    long startCount;
};
