#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PalvexAudioProcessor;

/**
    The plug-in's editor: device status, MMC command buttons, DAW-follow
    toggles and the inactive text.

    Threads: message thread.
*/
class PalvexAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::MessageListener
{
public:
    explicit PalvexAudioProcessorEditor (PalvexAudioProcessor& processor);
    ~PalvexAudioProcessorEditor() override;

    /** Shows the device link's state. */
    void updateDeviceStatus();

    /** Takes an EditorInactiveMessage from the processor. */
    void handleMessage (const juce::Message& message) override;

    void paint (juce::Graphics& g) override;

    bool isInactive() const noexcept { return inactive; }
    juce::String getInactiveText() const { return inactiveText; }

    juce::TextButton startButton, stopButton;

private:
    PalvexAudioProcessor& processor;
    bool inactive = false;
    juce::String inactiveText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PalvexAudioProcessorEditor)
};
