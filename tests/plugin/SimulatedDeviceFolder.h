#pragma once

#include <juce_core/juce_core.h>

/**
    A simulated Dovra Vespin with its MIDI output port, named to the plug-in through
    the environment variable NORLIX_SIMULATED_DEVICE for as long as this exists, as
    a host session started with that variable sees it.

    Threads: the host's message thread.
*/
class SimulatedDeviceFolder
{
public:
    SimulatedDeviceFolder();
    ~SimulatedDeviceFolder();

    /** The folder: the device's recording "output.wav" is written here. */
    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (SimulatedDeviceFolder)
};
