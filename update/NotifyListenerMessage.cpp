/*
 * Runs on the message thread and calls the listener only if the slot still holds one when the
 * message is delivered.
 */
#include "NotifyListenerMessage.h"

#include "UpdateThread.h"

void NotifyListenerMessage::messageCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* listener = UpdateThread::getInstance().getListener())
        listener->updateCheckFinished();
}
