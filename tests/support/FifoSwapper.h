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
    attacker) could. The path holds the regular file before and after.

    Every other FIFO has no writer, so that opening it for reading with a blocking call
    waits for ever; the others hold fifoBytes from a writer that keeps them open, so that
    reading them without looking at what was opened gives those bytes. */
class FifoSwapper
{
public:
    FifoSwapper (const juce::File& path, const std::string& bytes);
    ~FifoSwapper();

    /** A read loop runs until its reads have met the regular file and a FIFO this many times
        each; fewer means the race was not tried. How many rounds that takes depends on how the
        two threads are scheduled, so the loop is bounded by time, not by rounds. */
    static constexpr int numMeetingsWanted = 20;

    /** When a read loop gives up: a safety net far above what even a loaded machine needs. */
    static constexpr std::chrono::seconds giveUpAfter { 120 };

    /** The bound of a HangGuard around such a loop: above giveUpAfter, below CTest's time-out. */
    static constexpr std::chrono::seconds hangBound { 200 };

    /** Whether a read loop started at the given time goes on after these meetings. */
    static bool keepReading (int numRegularFiles, int numFifosMet, std::chrono::steady_clock::time_point started);

    /** What a FIFO with a writer holds. */
    static constexpr const char* fifoBytes = "bytes written into a FIFO\n";

    /** How many times the path has held a FIFO so far. */
    int getNumFifos() const noexcept { return numFifos.load(); }

    /** How many times a FIFO could not be made or put in place; 0 where FIFOs work. */
    int getNumFailures() const noexcept { return numFailures.load(); }

    /** Waits until the path has been swapped once more, for a FIFO or back, so that every read
        of a loop meets a swap and reads start after both kinds. */
    void waitForNextSwap() const;

private:
    void run();
    bool putFifo (const juce::String& staged, bool withWriter, int& writer);
    void putRegularFile() const;

    const juce::File path;
    const std::string bytes;
    std::atomic<bool> stopping { false };
    std::atomic<int> numFifos { 0 }, numFailures { 0 }, numSwaps { 0 };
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
