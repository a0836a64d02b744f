/*
 * Paints every settings panel as a rounded rectangle filled with the colour its owning tab last
 * gave it.
 */
#include "MenuPanelComponentBase.h"

MenuPanelComponentBase::MenuPanelComponentBase() = default;

MenuPanelComponentBase::~MenuPanelComponentBase() = default;

void MenuPanelComponentBase::paint (juce::Graphics& g)
{
    g.setColour (panelColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 3.0f);
}
