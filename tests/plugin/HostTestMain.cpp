#include "support/HeadlessDisplay.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

// The test host's own main(): JUCE is initialised on this thread, which is the
// host's message thread for every test. Xlib is made thread-safe first, since
// the plug-ins open their own X connections on their own threads.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XInitThreads();
    testing_support::useTemporaryHome();
    testing_support::prepareHeadlessDisplay();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
