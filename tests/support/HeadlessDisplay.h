#pragma once

namespace testing_support
{
/** Lets test programs put windows on a bare X server (xvfb without a window manager).

    JUCE looks some window-manager atoms up without creating them and then sends the
    empty atom when a window goes on the desktop, and outside a JUCE application it
    keeps Xlib's default error handler, which ends the program on any X error. This
    creates those atoms (keeping a connection open, since the server forgets atoms
    when its last client leaves) and installs an error handler that ignores errors,
    as a JUCE host does. Call it once, before JUCE connects to the display.

    Only for programs that put windows on the desktop themselves: a program that
    stands for a host leaves the display as a host finds it, so that what the
    plug-in does there is seen as a host meets it.
*/
void prepareHeadlessDisplay();
} // namespace testing_support
