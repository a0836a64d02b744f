#pragma once

#include "MenuTabBase.h"

/**
    The settings window's "System" tab: the System panel under the head "Info".

    Threads: message thread only.
*/
class SystemMenuTab : public MenuTabBase
{
public:
    /** Builds the head and the panel for the editor's settings file, open. */
    explicit SystemMenuTab (const juce::File& settingsFile);
    ~SystemMenuTab() override;

    /** Gives the head its tooltip again. */
    void updateTexts() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemMenuTab)
};
