#include "UpdateTestSupport.h"

#include "support/TestHelpers.h"
#include "update/UpdateThread.h"

namespace update_test_support
{
std::vector<juce::DialogWindow*> findUpdateDialogs()
{
    std::vector<juce::DialogWindow*> dialogs;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (getUpdateComponent (*dialog) != nullptr)
                dialogs.push_back (dialog);

    return dialogs;
}

UpdateComponent* getUpdateComponent (juce::DialogWindow& dialog)
{
    return dynamic_cast<UpdateComponent*> (dialog.getContentComponent());
}

void closeUpdateDialogs()
{
    for (auto* dialog : findUpdateDialogs())
        dialog->exitModalState (0);

    testing_support::pumpMessagesUntil ([] { return findUpdateDialogs().empty(); }, 5000);
}

void RecordingListener::updateCheckFinished()
{
    ++numCalls;
    statusWhenTold = UpdateThread::getInstance().getStatusText();
    numDialogsWhenTold = findUpdateDialogs().size();
}
} // namespace update_test_support
