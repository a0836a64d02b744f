#pragma once

#include "MenuPanelComponentBase.h"
#include "editor/components/PanelHead.h"

#include <array>
#include <memory>

/**
    The content of one settings tab: an accordion of up to six collapsible
    panels, each under a PanelHead.

    A press on the rightmost 48 pixels of a head (where its arrow is) flips
    that panel alone; a press elsewhere on a head opens its panel and closes
    the others. Heads and panels are laid out one below the other, animated
    after a click; the tab sizes itself to the viewport it is shown in.

    Threads: message thread only.
*/
class MenuTabBase : public juce::Component,
                    public juce::Button::Listener
{
public:
    /** The most pairs of head and panel that a tab can hold. */
    static constexpr int maxPanels = 6;

    /** The width at the right end of a head within which a press flips its panel. */
    static constexpr int toggleZoneWidth = 48;

    MenuTabBase();

    /** Deletes each panel in use, then its head. */
    ~MenuTabBase() override;

    /** Notes whether the press hit the toggle zone of one of the heads. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Fills the tab with its background colour. */
    void paint (juce::Graphics& g) override;

    /** Opens or closes the panels after a click on a head. */
    void buttonClicked (juce::Button* button) override;

    /** Applies the translations of the tab's texts again. */
    virtual void updateTexts() = 0;

    /** Opens the panel at index and closes all others. */
    void expandPanel (int index);

    /** Lets every panel lay out its content (and compute its content height). */
    void resizePanels();

    /** Gives the panels their heights, colours and positions from the heads' states, then lays them out. */
    void updatePanelHeights (bool animate);

    /** Sizes the tab to its viewport and places heads and panels, optionally animated. */
    void layoutPanels (bool animate);

    //==============================================================================
    int getNumPanels() const noexcept { return numPanels; }
    PanelHead* getHead (int index) const noexcept;
    MenuPanelComponentBase* getPanel (int index) const noexcept;
    int getLayoutWidth() const noexcept { return layoutWidth; }
    int getHeadHeight() const noexcept { return headHeight; }
    int getHeadGap() const noexcept { return headGap; }
    bool isToggleClick() const noexcept { return toggleClick; }

    /** The settings for the accordion's movements. */
    static constexpr int animationMs = 250;

protected:
    /** Adds a head with the caption key and the panel under it as the next pair; returns its index, or -1 when full. */
    int addPanel (const juce::String& captionKey, std::unique_ptr<MenuPanelComponentBase> panel);

    /** Lays the panels out, opens every one of them without animation and applies the texts; ends a tab's constructor. */
    void openAllPanels();

private:
    void moveComponent (juce::Component& component, juce::Rectangle<int> target, bool animate);

    std::array<std::unique_ptr<MenuPanelComponentBase>, maxPanels> panels;
    std::array<std::unique_ptr<PanelHead>, maxPanels> heads;
    int numPanels = 0;
    int layoutWidth = 0;
    int headHeight = 40;
    int headGap = 5;
    bool toggleClick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuTabBase)
};
