#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace testing_support
{
/** Makes a new, empty folder with a name no other test process can pick at the same time. */
juce::File makeUniqueTemporaryFolder (const juce::String& prefix);

/** Points HOME at a new temporary folder, removed when the program ends, so tests
    never read or write the user's own settings. Call before JUCE starts. */
void useTemporaryHome();

/** Runs the message loop for the given time. */
void pumpMessages (int milliseconds);

/** Runs the message loop until the condition holds or the time-out passes; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);
} // namespace testing_support
