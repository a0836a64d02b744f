/*
 * Builds the Audio tab with its one routing panel already open, and sets the translated tooltip on
 * that panel's head again when texts are updated.
 */
#include "AudioSettingsMenuTab.h"

#include "AudioRoutingMenuPanel.h"

AudioSettingsMenuTab::AudioSettingsMenuTab (PalvexAudioProcessor& processor)
{
    setName ("Audio");
    addPanel ("Audio Routing", std::make_unique<AudioRoutingMenuPanel> (processor));
    openAllPanels();
}

AudioSettingsMenuTab::~AudioSettingsMenuTab() = default;

void AudioSettingsMenuTab::updateTexts()
{
    // If there is no head, the tooltip is skipped.
    if (auto* head = getHead (0))
        head->setTooltip (juce::translate ("tt_audiosettings"));
}
