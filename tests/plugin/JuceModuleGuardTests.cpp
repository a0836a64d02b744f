// The JUCE code the deliverables ship, compiled from the guarded module sources: what its
// guards mend, seen through JUCE's own classes.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <pthread.h>
#include <sys/types.h>
#include <thread>
#include <vector>

// This program is linked with -Wl,--wrap=write,--wrap=pthread_mutex_unlock (CMakeLists.txt):
// those calls of JUCE's code come here, where a message-manager lock test can pause them.
extern "C" ssize_t __real_write (int fd, const void* data, size_t size);
extern "C" ssize_t __wrap_write (int fd, const void* data, size_t size);
extern "C" int __real_pthread_mutex_unlock (pthread_mutex_t* mutex);
extern "C" int __wrap_pthread_mutex_unlock (pthread_mutex_t* mutex);

namespace
{
// A host thread's message-manager lock, and whether the message thread has signalled it.
struct HostLock
{
    std::optional<juce::MessageManagerLock> lock;
    std::atomic<bool> signalled { false };
};

// The host locks of a test that pauses (empty when none does), and the one of this host thread.
// Every access to them is relaxed: the pauses must not order the threads in a way that JUCE's
// code does not.
std::atomic<std::uintptr_t> pausedLocksBegin { 0 };
std::atomic<std::uintptr_t> pausedLocksEnd { 0 };
thread_local HostLock* ownPausedLock = nullptr;
std::atomic<long> numPausedGrants { 0 };

// Long enough for the host thread to notice the signal and leave its lock.
constexpr std::chrono::milliseconds messageThreadPause { 2 };

HostLock* pausedLockHolding (const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t> (address);
    const auto begin = pausedLocksBegin.load (std::memory_order_relaxed);

    if (at < begin || at >= pausedLocksEnd.load (std::memory_order_relaxed))
        return nullptr;

    return reinterpret_cast<HostLock*> (begin) + (at - begin) / sizeof (HostLock);
}
} // namespace

// On Linux, posting a message ends with a write() that wakes the message thread. A paused host
// thread returns from it only once the message thread has granted its lock (or after a second).
extern "C" ssize_t __wrap_write (int fd, const void* data, size_t size)
{
    const auto result = __real_write (fd, data, size);

    if (auto* own = ownPausedLock)
        for (int i = 0; i < 20000 && ! own->signalled.load (std::memory_order_relaxed); ++i)
            std::this_thread::sleep_for (std::chrono::microseconds (50));

    return result;
}

// The message thread unlocks the mutex of a host thread's lock only when it has granted that
// lock and signalled its event; it pauses there, before it is done with the grant.
extern "C" int __wrap_pthread_mutex_unlock (pthread_mutex_t* mutex)
{
    const auto result = __real_pthread_mutex_unlock (mutex);

    if (ownPausedLock == nullptr)
    {
        if (auto* hostLock = pausedLockHolding (mutex))
        {
            hostLock->signalled.store (true, std::memory_order_relaxed);
            numPausedGrants.fetch_add (1, std::memory_order_relaxed);
            std::this_thread::sleep_for (messageThreadPause);
        }
    }

    return result;
}

namespace
{
struct LockRace
{
    const char* name;
    int numThreads;
    int numRounds;
    bool pauses;
};

void PrintTo (const LockRace& race, std::ostream* stream)
{
    *stream << race.name;
}

class MessageManagerLockFromHostThreads : public ::testing::TestWithParam<LockRace>
{
};
} // namespace

// Host threads take the message-manager lock in turn, each on a lock of its own that it destroys
// as soon as it has left it, as the deliverables' entry points and VST2 editor calls do, while
// the message thread grants it. The message thread grants it by setting a flag of that lock and
// then signalling an event of it: leaving the lock must wait until it has finished signalling
// (the ThreadSanitizer build reports the destruction of the event under a signal otherwise).
// A thread that waits on the event is woken only once the signal is done; the fault needs one
// that finds the flag already set when it first looks after posting its request, and leaves the
// lock before the message thread is done. The pausing rows make that order in every round: the
// host thread's write() that wakes the message thread returns only after the grant, and the
// message thread pauses after its signal. The other rows take the lock without pauses, where a
// lost grant or a deadlock shows.
TEST_P (MessageManagerLockFromHostThreads, EveryLockIsLeftAfterTheMessageThreadIsDoneWithIt)
{
    const auto& race = GetParam();
    std::atomic<int> numFinished { 0 };
    long numLockedRounds = 0; // only touched under the lock
    // In one block, where the message thread's pause finds them; a host's locks are on its
    // threads' stacks, which is the same to the lock.
    std::vector<HostLock> hostLocks (size_t (race.numThreads));
    std::vector<std::thread> threads;

    numPausedGrants = 0;

    if (race.pauses)
    {
        pausedLocksBegin = reinterpret_cast<std::uintptr_t> (hostLocks.data());
        pausedLocksEnd = reinterpret_cast<std::uintptr_t> (hostLocks.data() + hostLocks.size());
    }

    for (auto& hostLock : hostLocks)
    {
        threads.emplace_back ([&, own = &hostLock]
        {
            if (race.pauses)
                ownPausedLock = own;

            for (int round = 0; round < race.numRounds; ++round)
            {
                own->signalled.store (false, std::memory_order_relaxed);
                own->lock.emplace();

                if (own->lock->lockWasGained())
                    ++numLockedRounds;

                own->lock.reset();
            }

            ++numFinished;
        });
    }

    while (numFinished.load() < race.numThreads)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    for (auto& thread : threads)
        thread.join();

    pausedLocksBegin = 0;
    pausedLocksEnd = 0;

    const auto numRounds = long { race.numThreads } * race.numRounds;
    EXPECT_EQ (numLockedRounds, numRounds);

    // Every round of a pausing row was paused where the fault needs it.
    EXPECT_EQ (numPausedGrants.load(), race.pauses ? numRounds : 0);
}

INSTANTIATE_TEST_SUITE_P (
    Threads, MessageManagerLockFromHostThreads,
    ::testing::Values (LockRace { "One", 1, 8000, false },
                       LockRace { "Four", 4, 2000, false },
                       LockRace { "OneGrantedBeforeItLooks", 1, 100, true },
                       LockRace { "FourGrantedBeforeTheyLook", 4, 50, true }),
    [] (const auto& row) { return std::string (row.param.name); });
