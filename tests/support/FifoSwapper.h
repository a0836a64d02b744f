#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support
{
/** A thread that keeps swapping what a path holds between a regular file with the given
    bytes and a FIFO, each time with one rename, as another process (a sync tool, an
    attacker) could. The path holds the regular file before and after. */
class FifoSwapper
{
public:
    FifoSwapper (const juce::File& path, const std::string& bytes);
    ~FifoSwapper();

    /** How many times the path has held a FIFO so far. */
    int getNumFifos() const noexcept { return numFifos.load(); }

    /** Waits until the path has been swapped once more, so that every read of a loop meets a swap. */
    void waitForNextSwap() const;

private:
    void run();
    void putRegularFile() const;

    const juce::File path;
    const std::string bytes;
    std::atomic<bool> stopping { false };
    std::atomic<int> numFifos { 0 }, numSwaps { 0 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (FifoSwapper)
};

/** Ends the process with a message when it is still alive after the bound: a call blocked in
    the kernel never returns, and the test must fail rather than hang. A bound for a hang,
    far beyond the time the guarded work takes, not a measurement. */
class HangGuard
{
public:
    HangGuard (std::string what, std::chrono::seconds bound);
    ~HangGuard();

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog;

    JUCE_DECLARE_NON_COPYABLE (HangGuard)
};
} // namespace testing_support
