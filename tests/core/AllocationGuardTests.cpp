#include "support/AllocationGuard.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <thread>

namespace
{
// Kept where the compiler cannot see it used, so that no allocation below is left out.
void* volatile sink = nullptr;

void keep (void* p)
{
    sink = p;
}

struct AllocationCase
{
    const char* name;
    std::function<void (void*& earlier)> allocate; // earlier: a block made before the guard
};

void PrintTo (const AllocationCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class AllocationGuardSees : public ::testing::TestWithParam<AllocationCase>
{
};
} // namespace

// What JUCE's containers do on the audio thread must show up, not only operator new.
TEST_P (AllocationGuardSees, EachWayOfAllocating)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's allocator calls no allocation hook for aligned blocks, and the guard
    // counts through those hooks there; the other builds count them.
    if (juce::String (GetParam().name).containsIgnoreCase ("align"))
        GTEST_SKIP() << "not seen by ThreadSanitizer's allocation hooks";
#endif

    auto* earlier = std::malloc (16);
    keep (earlier);

    {
        const AllocationGuard guard;
        GetParam().allocate (earlier);
        EXPECT_GE (guard.getCount(), 1);
    }

    std::free (earlier);
}

INSTANTIATE_TEST_SUITE_P (
    Table, AllocationGuardSees,
    ::testing::Values (
        AllocationCase { "OperatorNew", [] (void*&) { auto* p = new int (1); keep (p); delete p; } },
        AllocationCase { "OperatorNewArray", [] (void*&) { auto* p = new int[4]; keep (p); delete[] p; } },
        AllocationCase { "Malloc", [] (void*&) { auto* p = std::malloc (16); keep (p); std::free (p); } },
        AllocationCase { "Calloc", [] (void*&) { auto* p = std::calloc (4, 16); keep (p); std::free (p); } },
        AllocationCase { "Realloc", [] (void*&) { auto* p = std::realloc (nullptr, 16); keep (p); std::free (p); } },
        AllocationCase { "ReallocGrowing", [] (void*& earlier) { earlier = std::realloc (earlier, 1 << 20); keep (earlier); } },
        AllocationCase { "AlignedAlloc", [] (void*&) { auto* p = std::aligned_alloc (64, 128); keep (p); std::free (p); } },
        AllocationCase { "PosixMemalign", [] (void*&) { void* p = nullptr; EXPECT_EQ (::posix_memalign (&p, 64, 128), 0); keep (p); std::free (p); } },
        AllocationCase { "Memalign", [] (void*&) { auto* p = ::memalign (64, 128); keep (p); std::free (p); } },
        AllocationCase { "HeapBlock", [] (void*&) { juce::HeapBlock<float> block (256); keep (block.get()); } },
        AllocationCase { "HeapBlockCleared", [] (void*&) { juce::HeapBlock<float> block (256, true); keep (block.get()); } },
        AllocationCase { "Array", [] (void*&) { juce::Array<float> array; array.add (1.0f); keep (array.data()); } },
        AllocationCase { "AudioBuffer", [] (void*&) { juce::AudioBuffer<float> buffer (2, 512); keep (buffer.getWritePointer (0)); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Freeing is no allocation, and other threads' allocations are theirs.
TEST (AllocationGuard, CountsNeitherFreesNorOtherThreads)
{
    auto* early = std::malloc (16);
    keep (early);
    std::atomic<int> step { 0 };

    std::thread other ([&]
    {
        while (step.load() != 1)
            std::this_thread::yield();

        auto* p = std::malloc (16);
        keep (p);
        std::free (p);
        juce::HeapBlock<float> block (256);
        keep (block.get());
        step = 2;
    });

    {
        const AllocationGuard guard;
        std::free (early);
        step = 1;

        while (step.load() != 2)
            std::this_thread::yield();

        EXPECT_EQ (guard.getCount(), 0);
    }

    other.join();
}
