/*
 * Simulates the ASIO output device of one driver. open first asks the shared
 * SimulatedDevicePlatform whether the opening may go ahead, then checks the rate and the number of
 * outputs, sets up an output buffer and a recorder under renderLock and, unless the platform's
 * manual clock is on, starts its own thread. run paces blocks against the high-resolution
 * millisecond counter and calls playBlock, which passes the buffer to the callback under
 * callbackLock and then appends it to the recorder; with the manual clock, playBlocks drives
 * playBlock from the caller's thread instead. Both disconnect and a driver dropped from the lists
 * end in stopByItself, which marks the recording and detaches the callback; playBlock takes
 * renderLock before callbackLock.
 */
#include "SimulatedAsioDevice.h"

#include "platform/Platform.h"

namespace platform
{
SimulatedAsioDevice::SimulatedAsioDevice (const juce::String& driverName, SimulatedDevicePlatform::DriverOptions driverOptions)
    : juce::AudioIODevice (driverName, asioDeviceTypeName),
      juce::Thread ("Simulated ASIO device"),
      options (driverOptions),
      currentSampleRate (driverOptions.defaultSampleRate),
      currentBlockSize (driverOptions.defaultBufferSize)
{
    // Registering puts the device in the platform's live list, which is how uninstallDriver,
    // setDeviceConnected, reportDeviceError and runBlocks reach it.
    SimulatedDevicePlatform::getInstance().deviceCreated (this);
}

SimulatedAsioDevice::~SimulatedAsioDevice()
{
    // Leaving the live list before close means platform calls that walk that list no longer reach
    // this device while it shuts down.
    SimulatedDevicePlatform::getInstance().deviceDeleted (this);
    close();
}

juce::StringArray SimulatedAsioDevice::getOutputChannelNames()
{
    juce::StringArray names;

    // Names are one-based: with six outputs they run from "Output 1" to "Output 6".
    for (int i = 1; i <= options.numOutputChannels; ++i)
        names.add ("Output " + juce::String (i));

    return names;
}

juce::StringArray SimulatedAsioDevice::getInputChannelNames() { return {}; }

juce::Array<double> SimulatedAsioDevice::getAvailableSampleRates()
{
    return { 44100.0, 48000.0, 88200.0, 96000.0 };
}

juce::Array<int> SimulatedAsioDevice::getAvailableBufferSizes()
{
    juce::Array<int> sizes { 64, 128, 256, 512, 1024, 2048 };
    // A default outside the fixed list, 480 say, is added and sorted into place between 256 and
    // 512.
    sizes.addIfNotAlreadyThere (options.defaultBufferSize);
    sizes.sort();
    return sizes;
}

int SimulatedAsioDevice::getDefaultBufferSize() { return options.defaultBufferSize; }

juce::String SimulatedAsioDevice::open (const juce::BigInteger&, const juce::BigInteger& outputChannels,
                                        double sampleRate, int bufferSizeSamples)
{
    // Reopening closes first, which stops the thread and finishes the previous recording.
    close();

    auto& platform = SimulatedDevicePlatform::getInstance();
    // beginOpening counts the opening and returns a refusal text or an empty one; each check below
    // runs only while the error is still empty, so the first failure is the one reported.
    auto error = platform.beginOpening (getName());

    auto outputs = outputChannels;
    const auto highestBit = outputs.getHighestBit();

    // Requested outputs past the device's last channel are dropped: with 6 outputs and bits 0 to 7
    // set, highestBit is 7 and the two bits from index 6 are cleared, leaving 6 active.
    if (highestBit >= options.numOutputChannels)
        outputs.setRange (options.numOutputChannels, highestBit + 1 - options.numOutputChannels, false);

    const auto numOutputs = outputs.countNumberOfSetBits();

    // The rate only has to lie inside the range, not in getAvailableSampleRates: 50000 Hz passes.
    if (error.isEmpty() && (sampleRate < 44100.0 || sampleRate > 96000.0))
        error = "The sample rate " + juce::String (sampleRate) + " Hz is not supported";

    if (error.isEmpty() && numOutputs != 2 && numOutputs != 6)
        error = "The device plays 2 or 6 channels, not " + juce::String (numOutputs);

    // A successful opening clears the last error, because error is empty here.
    lastError = error;

    if (error.isNotEmpty())
        return error;

    // A buffer size of zero or less picks the driver's default.
    const auto blockSize = bufferSizeSamples > 0 ? bufferSizeSamples : options.defaultBufferSize;

    // The platform's lock is taken before the render lock (as runBlocks does), never inside it.
    auto newRecorder = platform.startRecording (getName(), sampleRate, numOutputs, blockSize);
    // The clock is chosen once per opening; changing the platform's clock later does not affect a
    // device that is already open.
    const auto manualClock = platform.isManualClock();

    {
        // A manual-clock playBlocks may run on another thread, so buffer, recorder and flags
        // change under renderLock, where playBlock can never see them half set.
        const juce::ScopedLock sl (renderLock);
        activeOutputs = outputs;
        currentSampleRate = sampleRate;
        currentBlockSize = blockSize;
        outputBuffers.setSize (numOutputs, blockSize);
        outputBuffers.clear();
        recorder = std::move (newRecorder);
        disconnectRequested = false;
        stoppedByItself = false;
        ownClock = ! manualClock;
        deviceIsOpen = true;
        running = true;
    }

    // The thread starts only after the rate and block size are set, because run reads them once
    // without a lock.
    if (ownClock)
        startThread();

    return {};
}

void SimulatedAsioDevice::close()
{
    // stop detaches the callback before the thread is stopped; stopThread (-1) waits for the
    // thread with no time limit.
    stop();
    stopThread (-1);

    const juce::ScopedLock sl (renderLock);

    // The recorder is shared with the platform's last recording, so after finish and reset here
    // its contents stay available to getLastRecording.
    if (recorder != nullptr)
        recorder->finish();

    recorder.reset();
    deviceIsOpen = false;
    running = false;
}

bool SimulatedAsioDevice::isOpen() { return deviceIsOpen; }

void SimulatedAsioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // A null callback or a closed device is ignored; audioDeviceAboutToStart runs before the
    // callback is installed, so playBlock cannot call it before it is prepared.
    if (newCallback == nullptr || ! deviceIsOpen)
        return;

    newCallback->audioDeviceAboutToStart (this);

    const juce::ScopedLock sl (callbackLock);
    callback = newCallback;
}

void SimulatedAsioDevice::stop()
{
    juce::AudioIODeviceCallback* lastCallback = nullptr;

    {
        const juce::ScopedLock sl (callbackLock);
        // The pointer is taken out under the lock, so any block in progress has finished, and
        // audioDeviceStopped is called outside the lock.
        std::swap (lastCallback, callback);
    }

    if (lastCallback != nullptr)
        lastCallback->audioDeviceStopped();
}

bool SimulatedAsioDevice::isPlaying()
{
    const juce::ScopedLock sl (callbackLock);
    return callback != nullptr && running;
}

juce::String SimulatedAsioDevice::getLastError() { return lastError; }
int SimulatedAsioDevice::getCurrentBufferSizeSamples() { return currentBlockSize; }
double SimulatedAsioDevice::getCurrentSampleRate() { return currentSampleRate; }
int SimulatedAsioDevice::getCurrentBitDepth() { return 32; }
juce::BigInteger SimulatedAsioDevice::getActiveOutputChannels() const { return activeOutputs; }
juce::BigInteger SimulatedAsioDevice::getActiveInputChannels() const { return {}; }
int SimulatedAsioDevice::getOutputLatencyInSamples() { return 0; }
int SimulatedAsioDevice::getInputLatencyInSamples() { return 0; }

bool SimulatedAsioDevice::isRunning() const noexcept { return running; }

//==============================================================================
void SimulatedAsioDevice::run()
{
    // Block length in milliseconds: 512 samples at 44100 Hz come to about 11.61 ms; the values are
    // read once, since every opening starts a new thread.
    const auto blockMilliseconds = 1000.0 * currentBlockSize / currentSampleRate;
    auto startTime = juce::Time::getMillisecondCounterHiRes();
    auto nextListCheck = startTime + listCheckIntervalMs;
    juce::int64 blocksPlayed = 0;

    while (! threadShouldExit())
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        // A driver taken out of the lists (the control folder's "drivers" file, say) is unplugged.
        if (now >= nextListCheck)
        {
            nextListCheck = now + listCheckIntervalMs;

            // isListedDriver rereads the control folder's file at each check, so an edit made
            // outside the process is noticed within one interval.
            if (! SimulatedDevicePlatform::getInstance().isListedDriver (getName()))
                disconnectRequested = true;
        }

        if (disconnectRequested)
        {
            stopByItself();
            return;
        }

        // Each due time counts from startTime instead of from the previous block, so rounding in
        // wait does not pile up as drift.
        const auto due = startTime + (double) blocksPlayed * blockMilliseconds;

        if (now < due)
        {
            // The wait is at least 1 ms and truncated: 2.7 ms left waits 2 ms; notify from
            // disconnect ends it early.
            wait (juce::jmax (1, (int) (due - now)));
            continue;
        }

        // A device that fell far behind (a stalled machine) does not catch up in a burst.
        if (now - due > 8.0 * blockMilliseconds)
            startTime = now - (double) blocksPlayed * blockMilliseconds;

        playBlock();
        ++blocksPlayed;
    }
}

void SimulatedAsioDevice::playBlock() noexcept
{
    const juce::ScopedLock rl (renderLock);

    // Checked under renderLock, so no block plays after close or after stopping by itself.
    if (! deviceIsOpen || stoppedByItself)
        return;

    {
        const juce::ScopedLock cl (callbackLock);

        if (callback != nullptr)
        {
            const juce::AudioIODeviceCallbackContext context;
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, outputBuffers.getArrayOfWritePointers(),
                                                        outputBuffers.getNumChannels(), currentBlockSize, context);
        }
    }

    if (recorder != nullptr)
        recorder->append (outputBuffers.getArrayOfReadPointers(), currentBlockSize);
}

int SimulatedAsioDevice::playBlocks (int numBlocks) noexcept
{
    // Own-clock devices play nothing here and return 0, so runBlocks counts only manual-clock
    // blocks.
    if (ownClock)
        return 0;

    int played = 0;

    // running is checked before each block, so a disconnect during the loop stops it; every block
    // counted here was played.
    for (; played < numBlocks && running; ++played)
        playBlock();

    return played;
}

void SimulatedAsioDevice::stopByItself()
{
    {
        const juce::ScopedLock sl (renderLock);

        // The check makes a second stop, from a delisting and a disconnect say, return without
        // marking the recording or stopping again.
        if (! running)
            return;

        running = false;
        stoppedByItself = true;

        if (recorder != nullptr)
            recorder->markStoppedByItself();
    }

    stop();
}

void SimulatedAsioDevice::disconnect()
{
    disconnectRequested = true;

    // A device whose thread runs leaves the stop to that thread, which notify wakes from its wait;
    // any other device stops at once on the caller's thread.
    if (ownClock && isThreadRunning())
        notify();
    else
        stopByItself();
}

void SimulatedAsioDevice::reportError (const juce::String& message)
{
    // Holding callbackLock keeps stop from removing the callback while it is told of the error.
    const juce::ScopedLock sl (callbackLock);

    if (callback != nullptr)
        callback->audioDeviceError (message);
}
} // namespace platform
