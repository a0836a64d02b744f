#include "HeadlessDisplay.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testing_support::useTemporaryHome();

   #if LINVERO_PREPARE_HEADLESS_DISPLAY
    testing_support::prepareHeadlessDisplay();
   #endif

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
