/*
 * Gives tests an AudioIODevice whose every query is answered from the three constructor values, so
 * a device callback can be handed it without any hardware; open, close, start and stop do nothing,
 * and it always reports itself open and playing.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace testing_support
{
/** An audio device that only reports its active outputs, rate and block size,
    for calling a device callback's operations directly. */
class OutputOnlyDevice : public juce::AudioIODevice
{
public:
    explicit OutputOnlyDevice (int numOutputs, double rate = 48000.0, int blockSize = 512)
        : juce::AudioIODevice ("Output only", "Output only"), sampleRate (rate), bufferSize (blockSize)
    {
        // setRange sets bits 0 to numOutputs-1, so with 2 outputs channels 0 and 1 report as
        // active.
        outputs.setRange (0, numOutputs, true);
    }

    // Channel names are empty lists, so only getActiveOutputChannels tells how many outputs there
    // are.
    juce::StringArray getOutputChannelNames() override { return {}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { bufferSize }; }
    int getDefaultBufferSize() override { return bufferSize; }
    // Returns an empty string, which JUCE reads as success, and ignores the requested channels,
    // rate and size.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger outputs;
    double sampleRate;
    int bufferSize;
};
} // namespace testing_support
