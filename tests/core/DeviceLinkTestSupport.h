#pragma once

#include "core/AudioDeviceHandler.h"
#include "platform/simulation/SimulatedDevicePlatform.h"
#include "support/OutputOnlyDevice.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>

/** Helpers shared by the device-link tests. */
namespace device_link_testing
{
inline const juce::String usbDriver = "Norlix USB Audio ASIO Driver";
inline const juce::String vespinDriver = "Norlix Dovra Vespin ASIO Driver";
inline const juce::String midiPort = "Norlix MIDI Out";

inline platform::SimulatedDevicePlatform& simulation()
{
    return platform::SimulatedDevicePlatform::getInstance();
}

/** Leaves the simulated platform empty before and after a test. */
struct SimulationScope
{
    SimulationScope() { simulation().reset(); }
    ~SimulationScope() { simulation().reset(); }
};

/** Counts the change messages of a broadcaster (delivered on the message thread). */
class ChangeCounter : public juce::ChangeListener
{
public:
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    int get() const noexcept { return count.load(); }

private:
    juce::ChangeBroadcaster& broadcaster;
    std::atomic<int> count { 0 };
};

/** Runs the message loop until the handler reaches the state (generous time-out). */
inline bool waitForState (const AudioDeviceHandler& handler, int state, int timeoutMs = 10000)
{
    return testing_support::pumpMessagesUntil ([&] { return handler.getState() == state; }, timeoutMs);
}

/** Runs the message loop until the counter reaches at least n. */
inline bool waitForChanges (const ChangeCounter& counter, int n, int timeoutMs = 10000)
{
    return testing_support::pumpMessagesUntil ([&] { return counter.get() >= n; }, timeoutMs);
}

/** Runs the message loop until the number of simulated driver scans stays the same for a while. */
inline int settleScans (int quietMs = 300)
{
    auto last = simulation().getNumScans();

    for (int i = 0; i < 100; ++i)
    {
        testing_support::pumpMessages (quietMs);
        const auto now = simulation().getNumScans();

        if (now == last)
            break;

        last = now;
    }

    return last;
}

using FakeDevice = testing_support::OutputOnlyDevice;

/** Output buffers for one device block, filled with a marker value. */
struct OutputBlock
{
    OutputBlock (int numChannels, int numSamples, float marker = 7.0f) : buffer (numChannels, numSamples)
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), marker, numSamples);
    }

    float* const* get() { return buffer.getArrayOfWritePointers(); }
    float at (int channel, int index) const { return buffer.getSample (channel, index); }

    juce::AudioBuffer<float> buffer;
};
} // namespace device_link_testing
