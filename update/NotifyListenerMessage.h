#pragma once

#include <juce_events/juce_events.h>

/**
    Posted by the update thread after each check; tells the update thread's
    listener, if there is one, on the message thread.
*/
class NotifyListenerMessage : public juce::MessageManager::MessageBase
{
public:
    NotifyListenerMessage() = default;

    /** Calls the listener in the update thread's slot; message thread. */
    void messageCallback() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotifyListenerMessage)
};
