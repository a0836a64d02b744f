#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace platform
{
/**
    The simulated device type named "ASIO": its devices are the drivers that
    SimulatedDevicePlatform lists at the last scan, and it creates a
    SimulatedAsioDevice for one of them.

    Threads: the thread that uses its device manager.
*/
class SimulatedAsioDeviceType : public juce::AudioIODeviceType
{
public:
    SimulatedAsioDeviceType();
    ~SimulatedAsioDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    juce::StringArray driverNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedAsioDeviceType)
};
} // namespace platform
