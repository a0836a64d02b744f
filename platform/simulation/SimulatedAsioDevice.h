#pragma once

#include "SimulatedDevicePlatform.h"

namespace platform
{
/**
    A simulated ASIO device: the device of one installed simulated driver.

    It has no inputs and the driver's number of outputs. Opening checks the
    rate (44100 to 96000 Hz) and the number of active outputs (2 or 6) and
    asks the platform whether the driver lets it open; failures come back as
    error texts. While open it plays one block after the other, on its own
    thread at the real pace of its rate and block size (or, with the
    platform's manual clock, when a test calls runBlocks), calls its
    callback for every block and records what its outputs played. When its
    device is unplugged or its driver uninstalled, it stops by itself and
    tells its callback (audioDeviceStopped); a device on its own thread also
    stops within a quarter of a second when its driver is no longer listed
    (taken out of the control folder's "drivers" file).

    Threads: open, close, start and stop on the thread that owns the device
    (JUCE's device manager); the callback runs on the playing thread.
*/
class SimulatedAsioDevice : public juce::AudioIODevice,
                            private juce::Thread
{
public:
    SimulatedAsioDevice (const juce::String& driverName, SimulatedDevicePlatform::DriverOptions options);
    ~SimulatedAsioDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;

    //==============================================================================
    /** True while open and not stopped by itself. Any thread. */
    bool isRunning() const noexcept;
    /** True when this device plays on its own thread. */
    bool hasOwnClock() const noexcept { return ownClock; }

    /** Plays blocks on the calling thread (manual clock); returns how many it played. */
    int playBlocks (int numBlocks) noexcept;
    /** The device is gone: it stops by itself, on its own thread or, with the manual clock, at once. */
    void disconnect();
    /** Passes an error report to the callback. */
    void reportError (const juce::String& message);

private:
    static constexpr double listCheckIntervalMs = 250.0;

    void run() override;
    void playBlock() noexcept;
    void stopByItself();

    const SimulatedDevicePlatform::DriverOptions options;
    juce::CriticalSection renderLock, callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::AudioBuffer<float> outputBuffers;
    std::shared_ptr<SimulatedOutputRecorder> recorder;
    juce::BigInteger activeOutputs;
    juce::String lastError;
    double currentSampleRate;
    int currentBlockSize;
    std::atomic<bool> deviceIsOpen { false }, ownClock { true };
    std::atomic<bool> disconnectRequested { false }, stoppedByItself { false }, running { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedAsioDevice)
};
} // namespace platform
