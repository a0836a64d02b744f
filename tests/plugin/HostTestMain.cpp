#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace
{
// A JUCE application ignores X errors, as hosts do; without a handler Xlib ends the
// process on the first one, for example a window-manager property that an X server
// without a window manager does not know.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

// The test host's own main(): JUCE is initialised on this thread, which is the
// host's message thread for every test. Xlib is made thread-safe first, since
// the plug-ins open their own X connections on their own threads.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XInitThreads();
    XSetErrorHandler (ignoreXError);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
