#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Reads the icon that a window carries on the X server (_NET_WM_ICON), through
    a connection of its own. Kept apart because the X11 headers define names
    that clash with JUCE's.
*/
class WindowIconReader
{
public:
    WindowIconReader();
    ~WindowIconReader();

    bool isOpen() const { return display != nullptr; }

    /** The icon's width and height, or 0, 0 when the window has none. */
    juce::Point<int> getIconSize (void* nativeWindowHandle) const;

private:
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (WindowIconReader)
};
