#pragma once

#include "MenuTabBase.h"

class PalvexAudioProcessor;

/**
    The settings window's "Audio" tab: the input-routing panel of one processor
    under the head "Audio Routing".

    Threads: message thread only.
*/
class AudioSettingsMenuTab : public MenuTabBase
{
public:
    /** Builds the head and the routing panel for the processor, open. */
    explicit AudioSettingsMenuTab (PalvexAudioProcessor& processor);
    ~AudioSettingsMenuTab() override;

    /** Gives the head its tooltip again. */
    void updateTexts() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsMenuTab)
};
