#pragma once

#include <juce_events/juce_events.h>

/**
    One-shot timer armed by every editor opening; its callback starts the
    process-wide update check, at most once per process.

    Threads: message thread.
*/
class DelayedUpdateChecker : public juce::Timer
{
public:
    DelayedUpdateChecker() = default;
    ~DelayedUpdateChecker() override { stopTimer(); }

    void timerCallback() override;

    /** Whether a callback of any checker has started the update check in this process. */
    static bool hasStartedCheck() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayedUpdateChecker)
};
