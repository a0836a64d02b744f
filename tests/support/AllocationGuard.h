#pragma once

/**
    Counts heap allocations made on the calling thread while it is alive.
    The counting operator new lives in AllocationGuard.cpp, linked into every test.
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
