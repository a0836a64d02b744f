#include "DelayedUpdateChecker.h"

namespace
{
bool checkStarted = false;
}

void DelayedUpdateChecker::timerCallback()
{
    stopTimer();

    if (checkStarted)
        return;

    checkStarted = true;
}

bool DelayedUpdateChecker::hasStartedCheck() noexcept
{
    return checkStarted;
}
