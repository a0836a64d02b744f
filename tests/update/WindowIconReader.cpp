/*
 * Opens an X display connection of its own when constructed and closes it when destroyed. It reads
 * a window's icon size from the first two 32-bit values of its _NET_WM_ICON property.
 */
#include "WindowIconReader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

WindowIconReader::WindowIconReader() : display (XOpenDisplay (nullptr)) {}

WindowIconReader::~WindowIconReader()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}

juce::Point<int> WindowIconReader::getIconSize (void* nativeWindowHandle) const
{
    auto* x = static_cast<Display*> (display);
    // The native handle carries the X window id in a pointer-sized value.
    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindowHandle;
    const auto iconAtom = XInternAtom (x, "_NET_WM_ICON", False);

    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long numItems = 0, bytesAfter = 0;
    unsigned char* data = nullptr;

    // Offset 0 and length 2, counted in 32-bit units, fetch only the width and height. A failed
    // call or absent data returns (0, 0).
    if (XGetWindowProperty (x, window, iconAtom, 0, 2, False, XA_CARDINAL,
                            &actualType, &actualFormat, &numItems, &bytesAfter, &data) != Success
        || data == nullptr)
        return {};

    // Stays (0, 0) when the property has another format or fewer than two items.
    juce::Point<int> size;

    // Format-32 properties come back as an array of longs.
    if (actualFormat == 32 && numItems == 2)
    {
        const auto* values = reinterpret_cast<const unsigned long*> (data);
        size = { (int) values[0], (int) values[1] };
    }

    // Freed on every path once the call has returned data, whatever its format.
    XFree (data);
    return size;
}
