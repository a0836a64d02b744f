#pragma once

#include "platform/MidiOutputPort.h"

#include <juce_core/juce_core.h>

namespace platform
{
/**
    An open simulated MIDI output port: every message it sends is recorded
    by SimulatedDevicePlatform while the port is still listed.

    Threads: any thread; sends are serialised by the platform's lock.
*/
class SimulatedMidiOutputPort : public MidiOutputPort
{
public:
    SimulatedMidiOutputPort (const juce::String& portName, const juce::String& portIdentifier);
    ~SimulatedMidiOutputPort() override;

    void sendMessageNow (const juce::MidiMessage& message) override;

    const juce::String& getName() const noexcept { return name; }
    const juce::String& getIdentifier() const noexcept { return identifier; }

private:
    const juce::String name, identifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedMidiOutputPort)
};
} // namespace platform
