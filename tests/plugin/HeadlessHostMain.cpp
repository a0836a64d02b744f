#include "HostEditorCase.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// A test host without any X server, as a render server or a validator on a build
// machine runs. DISPLAY names a display that no server holds before JUCE starts:
// unset or empty, JUCE tries ":0", which another test's server may hold.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    setenv ("DISPLAY", headlessDisplayName, 1);
    testing_support::useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
