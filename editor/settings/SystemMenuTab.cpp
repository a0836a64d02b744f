#include "SystemMenuTab.h"

#include "SystemMenuPanel.h"

SystemMenuTab::SystemMenuTab()
{
    setName ("System");
    addPanel ("Info", std::make_unique<SystemMenuPanel>());
    openAllPanels();
}

SystemMenuTab::~SystemMenuTab() = default;

void SystemMenuTab::updateTexts()
{
    if (auto* head = getHead (0))
        head->setTooltip (juce::translate ("tt_info"));
}
