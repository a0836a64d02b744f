#include "DelayedUpdateChecker.h"

#include "UpdateThread.h"
#include "core/GlobalConfig.h"

void DelayedUpdateChecker::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD

    stopTimer();

    // The automatic check follows the user's "Enable automatic update checking" choice.
    if (autoUpdateCheckEnabled)
        UpdateThread::getInstance().startUpdateCheck (false);
}

bool DelayedUpdateChecker::hasStartedCheck() noexcept
{
    return updateCheckStarted;
}
