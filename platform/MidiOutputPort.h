#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace platform
{
/**
    An open MIDI output port of the system.

    On Windows this wraps juce::MidiOutput; on other systems the simulated
    platform provides it.
*/
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    /** Sends one message at once. */
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};
} // namespace platform
