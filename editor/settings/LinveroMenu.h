#pragma once

#include "editor/components/MenuButton.h"
#include "MenuTabBase.h"

#include <array>
#include <memory>

class PalvexAudioProcessor;

/**
    The content of the settings window: a frame drawn from an image, the tabs
    "System" and "Audio" (each an accordion in a viewport) and an "OK" button
    that hides the window.

    Dragging the content (or the tabbed component's own area) moves the window,
    which is kept within the user area of the displays.

    Threads: message thread only.
*/
class LinveroMenu : public juce::Component,
                    public juce::Button::Listener
{
public:
    /** Builds the tabs for the processor and the editor's settings file, and selects "System". */
    LinveroMenu (PalvexAudioProcessor& processor, const juce::File& settingsFile);

    /** Deletes each tab and then its viewport, then the tabbed component and the button. */
    ~LinveroMenu() override;

    /** Notes where the window is when a drag begins. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Moves the window by the drag's offset, within the displays. */
    void mouseDrag (const juce::MouseEvent& event) override;

    /** Draws the frame, then sets the tab colours when the current tab changed. */
    void paint (juce::Graphics& g) override;

    /** The menu consumes no key. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Lays out the tabbed component, the tabs' panels and the button. */
    void resized() override;

    /** Draws the frame image in ten pieces around the edges. */
    virtual void paintFrame (juce::Graphics& g);

    /** The "OK" button hides the window. */
    void buttonClicked (juce::Button* button) override;

    /** Moves window to start + offset, kept within the user area of all displays. */
    void moveWindowWithinScreen (juce::Component& window, juce::Point<int> start, juce::Point<int> offset);

    /**
        Where a window whose content is menuSize large goes when dragged from start
        by offset, within area: the left and top edges may go 4 pixels beyond it, the
        right and bottom edges stay 4 pixels inside (these win when the menu is larger).
    */
    static juce::Point<int> getDraggedPosition (juce::Point<int> start, juce::Point<int> offset,
                                                juce::Point<int> menuSize, juce::Rectangle<int> area);

    //==============================================================================
    juce::TabbedComponent& getTabbedComponent() noexcept { return *tabbedComponent; }
    MenuButton& getCloseButton() noexcept { return *closeButton; }
    MenuTabBase* getTab (int index) const noexcept;
    juce::Viewport* getViewport (int index) const noexcept;
    int getLastTabIndex() const noexcept { return lastTabIndex; }
    const juce::Image& getFrameImage() const noexcept { return frameImage; }

    static constexpr int maxTabs = 3;

private:
    juce::Image frameImage;
    juce::Point<int> dragStartPosition;
    std::unique_ptr<juce::TabbedComponent> tabbedComponent;
    int lastTabIndex = -1;
    std::unique_ptr<MenuButton> closeButton;
    std::array<std::unique_ptr<juce::Viewport>, maxTabs> viewports;
    std::array<std::unique_ptr<MenuTabBase>, maxTabs> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinveroMenu)
};
