/*
 * Owns the newest version's record until the message is delivered on the message thread. It then
 * opens a non-blocking dialog around an UpdateComponent built from the record, fits the window to
 * the content, sets the gear icon on the windows and drops the record.
 */
#include "ShowDialogMessage.h"

#include "UpdateComponent.h"

#include <LinveroBinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>

ShowDialogMessage::ShowDialogMessage (std::unique_ptr<VersionInfo> newestVersion)
    : versionInfo (std::move (newestVersion))
{
    // The null check in messageCallback still guards when assertions are compiled out.
    jassert (versionInfo != nullptr);
}

void ShowDialogMessage::messageCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (versionInfo == nullptr)
        return;

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = TRANS ("newVersionAvailableTitle");
    options.dialogBackgroundColour = juce::Colour (0xffdddee0);
    // The link text shows the plug-in name and version. The address goes to UpdateComponent, which
    // opens only http and https.
    options.content.setOwned (new UpdateComponent (TRANS ("newVersionAvailableContent"),
                                                   juce::String (JucePlugin_Name) + " - version " + versionInfo->version,
                                                   versionInfo->downloadUrl));
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    auto* dialog = options.launchAsync();

    // JUCE sizes the window for its own title bar before switching to the native
    // one, which leaves the content larger than it is; size the window to the content.
    dialog->setContentComponentSize (UpdateComponent::width, UpdateComponent::height);
    // Re-centres on screen with the corrected size, since no component is given to centre around.
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());

    const auto icon = juce::ImageCache::getFromMemory (LinveroBinaryData::settings_normal_png,
                                                       LinveroBinaryData::settings_normal_pngSize);

    // Every peer in the process gets the icon, not only the dialog's.
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            peer->setIcon (icon);

    // A second delivery then returns early instead of opening another dialog.
    versionInfo.reset();
}
