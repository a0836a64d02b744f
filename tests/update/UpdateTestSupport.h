#pragma once

#include "update/UpdateCheckFinishedListener.h"
#include "update/UpdateComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace update_test_support
{
/** The open new-version dialogs, in the desktop's order. */
std::vector<juce::DialogWindow*> findUpdateDialogs();

/** The content of a new-version dialog. */
UpdateComponent* getUpdateComponent (juce::DialogWindow& dialog);

/** Closes every open new-version dialog and waits until they are deleted. */
void closeUpdateDialogs();

/** Records each call and what was to be seen at that moment. */
struct RecordingListener : public UpdateCheckFinishedListener
{
    void updateCheckFinished() override;

    int numCalls = 0;
    juce::String statusWhenTold;
    size_t numDialogsWhenTold = 0;
};
} // namespace update_test_support
