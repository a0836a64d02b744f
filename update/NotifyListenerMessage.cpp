#include "NotifyListenerMessage.h"

#include "UpdateThread.h"

void NotifyListenerMessage::messageCallback()
{
    if (auto* listener = UpdateThread::getInstance().getListener())
        listener->updateCheckFinished();
}
