/*
 * A simulated MIDI output port that keeps the name and identifier it was opened with and reports
 * each sent message to the SimulatedDevicePlatform singleton.
 */
#include "SimulatedMidiOutputPort.h"

#include "SimulatedDevicePlatform.h"

namespace platform
{
SimulatedMidiOutputPort::SimulatedMidiOutputPort (const juce::String& portName, const juce::String& portIdentifier)
    : name (portName), identifier (portIdentifier)
{
}

SimulatedMidiOutputPort::~SimulatedMidiOutputPort() = default;

void SimulatedMidiOutputPort::sendMessageNow (const juce::MidiMessage& message)
{
    // Both name and identifier go with the message, so the platform can tell which listed port
    // sent it.
    SimulatedDevicePlatform::getInstance().midiMessageSent (name, identifier, message);
}
} // namespace platform
