// Systems without ASIO and Windows MIDI: the simulated stand-ins. Included by Platform.cpp.

#include "platform/simulation/SimulatedAsioDeviceType.h"
#include "platform/simulation/SimulatedDevicePlatform.h"

namespace platform
{
namespace
{
// Without COM the counter is all that initialiseComForThisThread changes; it counts per thread, as
// the Windows build does.
thread_local int numComInitialisations = 0;
}

void initialiseComForThisThread()
{
    ++numComInitialisations;
}

int getNumComInitialisationsOnThisThread() noexcept
{
    return numComInitialisations;
}

std::unique_ptr<juce::AudioIODeviceType> createAsioDeviceType()
{
    // Callers asking for ASIO get the simulated device type instead.
    return std::make_unique<SimulatedAsioDeviceType>();
}

juce::Array<juce::MidiDeviceInfo> getMidiOutputDevices()
{
    // MIDI outputs come from the process-wide simulated device platform.
    return SimulatedDevicePlatform::getInstance().getMidiOutputDevices();
}

std::unique_ptr<MidiOutputPort> openMidiOutput (const juce::String& identifier)
{
    return SimulatedDevicePlatform::getInstance().openMidiOutput (identifier);
}
} // namespace platform
