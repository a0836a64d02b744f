#include "FifoSwapper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace testing_support
{
FifoSwapper::FifoSwapper (const juce::File& pathToSwap, const std::string& bytesToWrite)
    : path (pathToSwap), bytes (bytesToWrite)
{
    putRegularFile();
    thread = std::thread ([this] { run(); });
}

FifoSwapper::~FifoSwapper()
{
    stopping = true;
    thread.join();
    putRegularFile();
}

void FifoSwapper::putRegularFile() const
{
    // A few plain calls, about as many as making a FIFO takes, so that the path holds each
    // kind for a like time and a thread that is stopped at any moment finds either.
    const auto staged = path.getSiblingFile (path.getFileName() + ".swap-file").getFullPathName();
    const auto file = ::open (staged.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);

    if (file >= 0)
    {
        [[maybe_unused]] const auto written = ::write (file, bytes.data(), bytes.size());
        ::close (file);
    }

    std::rename (staged.toRawUTF8(), path.getFullPathName().toRawUTF8());
}

bool FifoSwapper::putFifo (const juce::String& staged, bool withWriter, int& writer)
{
    ::unlink (staged.toRawUTF8());

    if (::mkfifo (staged.toRawUTF8(), 0600) != 0)
        return false;

    if (withWriter)
    {
        // Opening for reading and writing never waits, whether a reader is there or not.
        writer = ::open (staged.toRawUTF8(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const auto numBytes = std::strlen (fifoBytes);

        if (writer < 0 || ::write (writer, fifoBytes, numBytes) != (ssize_t) numBytes)
            return false;
    }

    return std::rename (staged.toRawUTF8(), path.getFullPathName().toRawUTF8()) == 0;
}

void FifoSwapper::run()
{
    const auto staged = path.getSiblingFile (path.getFileName() + ".swap-fifo").getFullPathName();

    for (bool withWriter = false; ! stopping; withWriter = ! withWriter)
    {
        int writer = -1;

        if (putFifo (staged, withWriter, writer))
            ++numFifos;
        else
            ++numFailures;

        // After each swap the thread lets others run, as a process may be stopped at any
        // moment: a reader that shares its core then meets either kind too.
        ++numSwaps;
        std::this_thread::yield();
        putRegularFile();

        if (writer >= 0)
            ::close (writer);

        ++numSwaps;
        std::this_thread::yield();
    }
}

bool FifoSwapper::keepReading (int numRegularFiles, int numFifosMet, std::chrono::steady_clock::time_point started)
{
    return std::min (numRegularFiles, numFifosMet) < numMeetingsWanted
        && std::chrono::steady_clock::now() - started < giveUpAfter;
}

void FifoSwapper::waitForNextSwap() const
{
    for (const auto start = numSwaps.load(); numSwaps.load() == start;)
        std::this_thread::yield();
}

HangGuard::HangGuard (std::string what, std::chrono::seconds bound)
{
    watchdog = std::thread ([this, what, bound]
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! finished.wait_for (lock, bound, [this] { return done; }))
        {
            std::fprintf (stderr, "%s has not returned after %d s: it is blocked\n", what.c_str(), (int) bound.count());
            std::fflush (stderr);
            std::_Exit (1);
        }
    });
}

HangGuard::~HangGuard()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }

    finished.notify_all();
    watchdog.join();
}
} // namespace testing_support
