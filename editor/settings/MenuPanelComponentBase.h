#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of the panels in the settings window's tabs.

    A panel computes the height it needs when open (its content height) in its
    resized(); the owning tab's accordion gives it the height it actually shows,
    the positions of its head and of itself, and its background colour. The
    panel paints that colour as a rounded background.

    Threads: message thread only.
*/
class MenuPanelComponentBase : public juce::Component
{
public:
    MenuPanelComponentBase();
    ~MenuPanelComponentBase() override;

    /** Fills the panel with its colour, corner size 3. */
    void paint (juce::Graphics& g) override;

    /** Builds the panel's content again from its model. */
    virtual void refresh() = 0;

    //==============================================================================
    /** The y of this panel's head in the tab. */
    int getHeadTop() const noexcept { return headTop; }
    void setHeadTop (int newHeadTop) noexcept { headTop = newHeadTop; }

    /** The y of the panel in the tab. */
    int getPanelTop() const noexcept { return panelTop; }
    void setPanelTop (int newPanelTop) noexcept { panelTop = newPanelTop; }

    /** The height the panel needs when open. */
    int getContentHeight() const noexcept { return contentHeight; }

    /** The height the panel gets: the content height when open, 0 when closed. */
    int getVisibleHeight() const noexcept { return visibleHeight; }
    void setVisibleHeight (int newVisibleHeight) noexcept { visibleHeight = newVisibleHeight; }

    /** The panel's background colour. */
    juce::Colour getPanelColour() const noexcept { return panelColour; }
    void setPanelColour (juce::Colour newColour) noexcept { panelColour = newColour; }

protected:
    /** Set by the panel itself when it lays out its content. */
    void setContentHeight (int newContentHeight) noexcept { contentHeight = newContentHeight; }

private:
    int headTop = 0;
    int panelTop = 0;
    int contentHeight = 0;
    int visibleHeight = 0;
    juce::Colour panelColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuPanelComponentBase)
};
