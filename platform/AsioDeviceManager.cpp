/*
 * Offers the manager only the platform's ASIO device type, and no type when the system has none.
 */
#include "AsioDeviceManager.h"

namespace platform
{
AsioDeviceManager::AsioDeviceManager() = default;
AsioDeviceManager::~AsioDeviceManager() = default;

void AsioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    if (auto type = createAsioDeviceType())
        types.add (type.release());
}
} // namespace platform
