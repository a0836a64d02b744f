#pragma once

#include <juce_events/juce_events.h>

/**
    One-shot timer that each processor owns and arms whenever the host asks for
    an editor. When it fires it starts the process-wide update check, which
    happens at most once per process (and not at all after a manual check), then
    stops itself.

    Threads: message thread.
*/
class DelayedUpdateChecker : public juce::Timer
{
public:
    DelayedUpdateChecker() = default;
    ~DelayedUpdateChecker() override { stopTimer(); }

    /** Starts the automatic update check, then stops the timer. */
    void timerCallback() override;

    /** Whether an update check has been started in this process, automatically or by hand. */
    static bool hasStartedCheck() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayedUpdateChecker)
};
