#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace platform
{
/** What the outputs of one opening of a simulated device played. */
struct SimulatedRecording
{
    juce::String driverName;
    double sampleRate = 0.0;
    int blockSize = 0;
    juce::AudioBuffer<float> audio;       // one channel per active output
    juce::int64 numDroppedFrames = 0;     // played beyond the recording capacity
    bool stoppedByItself = false;         // the device stopped without being asked
};

/**
    Records what a simulated device plays during one opening: in memory, up
    to a capacity reserved when the opening begins, and, when a file is
    given, also into a 32-bit float WAV file written as the blocks come.

    Threads: append and markStoppedByItself on the device's rendering thread;
    finish on the thread that closes the device; getContents on any thread. A short lock guards the recording.
*/
class SimulatedOutputRecorder
{
public:
    SimulatedOutputRecorder (const juce::String& driverName, double sampleRate, int numChannels,
                             int blockSize, juce::int64 capacityInFrames, const juce::File& wavFile);
    ~SimulatedOutputRecorder();

    /** Records one block. Allocates nothing while only memory is recorded. */
    void append (const float* const* channels, int numSamples) noexcept;

    /** Notes that the device stopped by itself. */
    void markStoppedByItself() noexcept;

    /** Completes and closes the WAV file; later blocks are recorded in memory only. */
    void finish();

    /** A copy of everything recorded so far. */
    SimulatedRecording getContents() const;

private:
    juce::CriticalSection lock;
    const juce::String driverName;
    const double sampleRate;
    const int blockSize;
    const juce::int64 capacity;
    std::vector<std::vector<float>> channels;
    juce::int64 numDroppedFrames = 0;
    bool stoppedByItself = false;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    // The platform keeps the last recording of each driver until the process ends.
    JUCE_DECLARE_NON_COPYABLE (SimulatedOutputRecorder)
};
} // namespace platform
