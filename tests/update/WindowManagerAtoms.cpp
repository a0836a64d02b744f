// Under a bare X server (Xvfb without a window manager) the window-manager atoms
// do not exist yet. JUCE looks some of them up without creating them and then
// passes the empty atom to the server when a window is added to the desktop,
// which fails with BadAtom and ends the process. Creating them before JUCE
// connects avoids that. The connection stays open for the whole run, because
// the server forgets its atoms when its last client disconnects.

#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display = nullptr;
};

const WindowManagerAtoms windowManagerAtoms;
} // namespace
