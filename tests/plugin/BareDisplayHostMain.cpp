#include "PrivateXServer.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <iostream>

// A test host on an X server of its own, as plug-in scanners, validators and render
// servers run: no window manager, no atom that one would create, and Xlib's default
// error handler until the host opens its first window (see HostWindow). CTest runs
// each test in a process of its own, so each one meets a fresh server.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    if (GTEST_FLAG_GET (list_tests))
        return RUN_ALL_TESTS();

    PrivateXServer server;
    std::string error;

    if (! server.start (error))
    {
        std::cerr << "cannot start an X server of this test's own: " << error << std::endl;
        return 1;
    }

    // Like every multi-threaded host: the plug-ins use X from their own threads.
    XInitThreads();
    testing_support::useTemporaryHome();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    return result;
}
