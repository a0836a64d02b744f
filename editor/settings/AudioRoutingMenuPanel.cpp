/*
 * Wraps one RoutingComponent as a menu panel and recomputes the panel's content height after
 * construction, after each resize and after each refresh.
 */
#include "AudioRoutingMenuPanel.h"

AudioRoutingMenuPanel::AudioRoutingMenuPanel (PalvexAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    routing = std::make_unique<RoutingComponent> (processor);
    addAndMakeVisible (*routing);
    updateContentHeight();
}

AudioRoutingMenuPanel::~AudioRoutingMenuPanel()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    routing.reset();
}

void AudioRoutingMenuPanel::updateContentHeight()
{
    // Adds a 12-pixel margin to the height that layoutRows returns for the current width.
    setContentHeight (routing->layoutRows (12, getWidth()) + 12);
}

void AudioRoutingMenuPanel::resized()
{
    updateContentHeight();
}

void AudioRoutingMenuPanel::refresh()
{
    routing->rebuildRows();
    updateContentHeight();
}
