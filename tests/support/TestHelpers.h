#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace testing_support
{
/** Runs the message loop for the given time. */
void pumpMessages (int milliseconds);

/** Runs the message loop until the condition holds or the time-out passes; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);
} // namespace testing_support
