/*
 * Builds the System tab as one open panel headed "Info" that holds a SystemMenuPanel for the given
 * settings file, and restores the head's tooltip.
 */
#include "SystemMenuTab.h"

#include "SystemMenuPanel.h"

SystemMenuTab::SystemMenuTab (const juce::File& settingsFile)
{
    setName ("System");
    addPanel ("Info", std::make_unique<SystemMenuPanel> (settingsFile));
    openAllPanels();
}

SystemMenuTab::~SystemMenuTab() = default;

void SystemMenuTab::updateTexts()
{
    if (auto* head = getHead (0))
        head->setTooltip (juce::translate ("tt_info"));
}
