#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The settings window: a frameless, resizable desktop window whose content
    draws its own frame. Whenever it becomes visible it places itself beside
    the component it belongs to (the editor), on that component's display.

    It goes on the desktop the first time it is shown, so that a host that
    creates the editor opens no top-level window of the plug-in (on a bare X
    server that would need atoms only a window manager creates), and stays
    there, hidden or shown, until it is deleted.

    The window keeps its size when it is shown again; the user resizes it with
    the corner resizer within 400 to 600 by 520 to the display's height.

    Threads: message thread only.
*/
class MenuWindowBase : public juce::ResizableWindow
{
public:
    /** Builds the hidden window, 400 x 520, off the desktop until first shown; placed beside owner when shown. */
    MenuWindowBase (const juce::String& title, juce::Component* owner);
    ~MenuWindowBase() override;

    /** Places the window beside its owner when it has become visible, and puts it on the desktop the first time. */
    void visibilityChanged() override;

    /** Hides the window. */
    void userTriedToCloseWindow() override;

    /** Moves the window beside its owner, on the owner's display; the size stays. */
    void positionNearOwner();

    /** The component beside which the window is placed. */
    juce::Component* getOwner() const noexcept { return owner; }

    /**
        Where a window of windowSize goes beside ownerBounds (screen coordinates):
        to the side of the owner with more room on the owner's display, centred on
        the owner's height and kept inside the user area of all displays and the
        owner's display.

        ownerDisplay is the total area of the display that holds the owner's top-left
        corner, userArea the bounding box of all displays' user areas.
    */
    static juce::Point<int> getPositionNearOwner (juce::Rectangle<int> ownerBounds,
                                                  juce::Point<int> windowSize,
                                                  juce::Rectangle<int> ownerDisplay,
                                                  juce::Rectangle<int> userArea,
                                                  juce::BorderSize<int> border);

    static constexpr int minWidth = 400, maxWidth = 600, minHeight = 520;

private:
    juce::Component* owner = nullptr;

    void putOnDesktop();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuWindowBase)
};
