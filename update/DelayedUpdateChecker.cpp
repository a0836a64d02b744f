#include "DelayedUpdateChecker.h"

#include "UpdateThread.h"

void DelayedUpdateChecker::timerCallback()
{
    UpdateThread::getInstance().startUpdateCheck (false);
    stopTimer();
}

bool DelayedUpdateChecker::hasStartedCheck() noexcept
{
    return updateCheckStarted;
}
