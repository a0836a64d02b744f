/*
 * Presents the simulated drivers to JUCE as the device type "ASIO". scanForDevices takes a
 * snapshot of the platform's driver names, and every lookup and createDevice work only on that
 * snapshot until the next scan.
 */
#include "SimulatedAsioDeviceType.h"

#include "platform/Platform.h"
#include "SimulatedAsioDevice.h"

namespace platform
{
SimulatedAsioDeviceType::SimulatedAsioDeviceType() : juce::AudioIODeviceType (asioDeviceTypeName) {}
SimulatedAsioDeviceType::~SimulatedAsioDeviceType() = default;

void SimulatedAsioDeviceType::scanForDevices()
{
    driverNames = SimulatedDevicePlatform::getInstance().scanDriverNames();
}

juce::StringArray SimulatedAsioDeviceType::getDeviceNames (bool) const
{
    return driverNames;
}

int SimulatedAsioDeviceType::getDefaultDeviceIndex (bool) const
{
    // Index 0 is the default even when the last scan found no drivers.
    return 0;
}

int SimulatedAsioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    // A device whose name was not in the last scan gets -1.
    return device != nullptr ? driverNames.indexOf (device->getName()) : -1;
}

bool SimulatedAsioDeviceType::hasSeparateInputsAndOutputs() const
{
    return false;
}

juce::AudioIODevice* SimulatedAsioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                           const juce::String& inputDeviceName)
{
    // Inputs and outputs are not separate, so either name picks the driver, with the output name
    // preferred.
    const auto name = outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName;

    // A driver installed after the last scan cannot be created until the next scan.
    if (! driverNames.contains (name))
        return nullptr;

    // A driver listed only in the control folder gets the default options.
    return new SimulatedAsioDevice (name, SimulatedDevicePlatform::getInstance().getDriverOptions (name));
}
} // namespace platform
