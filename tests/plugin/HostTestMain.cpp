#include "support/TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

// The test host's own main(): JUCE is initialised on this thread, which is the
// host's message thread for every test. Xlib is made thread-safe first, since
// the plug-ins open their own X connections on their own threads. The display is
// left as a host finds it; HostWindow installs the host's X error handler.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XInitThreads();
    testing_support::useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
