#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The clickable head of one collapsible panel in a settings tab.

    A rounded bar with a caption (the translation of a key) on the left and an
    arrow on the right that points up while the panel is open and down while it
    is closed. The owning tab listens to its clicks and sets its state and
    colours; the head only shows them.

    Threads: message thread only.
*/
class PanelHead : public juce::Button
{
public:
    /** A 140 x 36 head showing the translation of the caption key. */
    explicit PanelHead (const juce::String& captionKey);

    ~PanelHead() override;

    /** Marks the panel open or closed and picks the matching face colour; does not repaint. */
    void setExpanded (bool shouldBeExpanded);

    /** Sets the colour of the caption and the arrow; does not repaint. */
    void setTextColour (juce::Colour newColour);

    /** Keeps the tooltip key and shows its translation as the tooltip. */
    void setTooltip (const juce::String& key) override;

    /** Remembers where the mouse is; does not repaint. */
    void mouseMove (const juce::MouseEvent& event) override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    //==============================================================================
    bool isExpanded() const noexcept { return expanded; }
    const juce::String& getCaption() const noexcept { return caption; }
    const juce::String& getTooltipKey() const noexcept { return tooltipKey; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    juce::Colour getHeadColour() const noexcept { return headColour; }
    juce::Point<int> getLastMousePosition() const noexcept { return lastMousePosition; }

private:
    juce::String caption;
    juce::String tooltipKey;
    juce::Colour textColour;
    bool expanded = false;
    juce::Point<int> lastMousePosition;
    juce::Colour headColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelHead)
};
