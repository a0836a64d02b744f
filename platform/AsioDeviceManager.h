#pragma once

#include "Platform.h"

namespace platform
{
/**
    A juce::AudioDeviceManager whose only device type is the platform's
    "ASIO" type (JUCE's on Windows, the simulated one elsewhere).

    Threads: as juce::AudioDeviceManager; change listeners are added and
    removed on the message thread.
*/
class AsioDeviceManager : public juce::AudioDeviceManager
{
public:
    AsioDeviceManager();
    ~AsioDeviceManager() override;

    /** Adds the platform's "ASIO" type, when the system has one. */
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsioDeviceManager)
};
} // namespace platform
