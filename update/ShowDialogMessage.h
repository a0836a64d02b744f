#pragma once

#include "VersionInfo.h"

#include <juce_events/juce_events.h>

#include <memory>

/**
    Posted by the update thread when it has found a newer version; opens the
    new-version dialog on the message thread. The dialog runs modally without
    blocking and deletes itself when it is dismissed.
*/
class ShowDialogMessage : public juce::MessageManager::MessageBase
{
public:
    explicit ShowDialogMessage (std::unique_ptr<VersionInfo> newestVersion);

    /** Opens the dialog, gives every window of the process the gear icon and
        deletes the version record; message thread. */
    void messageCallback() override;

private:
    std::unique_ptr<VersionInfo> versionInfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShowDialogMessage)
};
