// The JUCE code the deliverables ship, compiled from the guarded module sources: what its
// guards mend, seen through JUCE's own classes.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct LockRace
{
    const char* name;
    int numThreads;
    int numRounds;
};

void PrintTo (const LockRace& race, std::ostream* stream)
{
    *stream << race.name;
}

class MessageManagerLockFromHostThreads : public ::testing::TestWithParam<LockRace>
{
};
} // namespace

// Host threads take the message-manager lock in turn, each on a lock of its own stack that it
// destroys as soon as it has left it, as the deliverables' entry points and VST2 editor calls
// do, while the message thread grants it. The message thread grants it by signalling an event of
// that lock: leaving the lock must wait until it has finished signalling (the ThreadSanitizer
// build reports the destruction of the event under a signal otherwise).
TEST_P (MessageManagerLockFromHostThreads, EveryLockIsLeftAfterTheMessageThreadIsDoneWithIt)
{
    const auto& race = GetParam();
    std::atomic<int> numFinished { 0 };
    long numLockedRounds = 0; // only touched under the lock
    std::vector<std::thread> threads;

    for (int t = 0; t < race.numThreads; ++t)
    {
        threads.emplace_back ([&]
        {
            for (int round = 0; round < race.numRounds; ++round)
            {
                const juce::MessageManagerLock lock;

                if (lock.lockWasGained())
                    ++numLockedRounds;
            }

            ++numFinished;
        });
    }

    while (numFinished.load() < race.numThreads)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (numLockedRounds, long { race.numThreads } * race.numRounds);
}

INSTANTIATE_TEST_SUITE_P (
    Threads, MessageManagerLockFromHostThreads,
    ::testing::Values (LockRace { "One", 1, 8000 },
                       LockRace { "Four", 4, 2000 }),
    [] (const auto& row) { return std::string (row.param.name); });
