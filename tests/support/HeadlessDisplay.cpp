/*
 * Opens one X connection that stays open for the process's life, interns the window-manager atoms
 * on it and installs an X error handler that ignores every error.
 */
#include "HeadlessDisplay.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace testing_support
{
void prepareHeadlessDisplay()
{
    // The static initialiser runs only on the first call, so later calls do nothing.
    static Display* const display = [] () -> Display*
    {
        auto* connection = XOpenDisplay (nullptr);

        if (connection != nullptr)
        {
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                XInternAtom (connection, name, False);

            XSync (connection, False);
        }

        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        return connection;
    }();

    (void) display;
}
} // namespace testing_support
