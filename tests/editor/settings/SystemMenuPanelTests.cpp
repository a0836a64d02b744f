/*
 * Checks the settings panel: five information rows, a documentation button, an update button with
 * a status label, an auto-update check box and a line about the settings file. Tests that look at
 * the check box or the file line first load the global config from the same settings file the
 * panel gets. A click on the box writes the flag to the file at once. A refused file or a failed
 * write turns the click back and shows the file line, which pushes the lower controls down. The
 * panel built last becomes the update thread's listener and mirrors its status text.
 */
#include "editor/EditorTestSupport.h"
#include "SettingsTestSupport.h"
#include "editor/settings/SystemMenuPanel.h"
#include "update/UpdateThread.h"

#include <regex>

#include <sys/stat.h>

using namespace editor_testing;
using namespace settings_testing;

namespace
{
// Caption keys in row order. With English texts each caption label shows its key unchanged, which
// the first test relies on.
const char* const captionKeys[] = { "PlugIn name", "Software version", "Product number", "Build date", "PlugIn path" };
} // namespace

TEST (SystemMenuPanel, FiveInformationRows)
{
    // Sets the interface language for this scope so captions come out in English; the German test
    // uses the same guard with "de".
    ScopedInterfaceTexts texts ("en");
    SystemMenuPanel panel (noSettingsFile);

    // The expected value column, row by row. The last row is the running executable's full path,
    // so it differs per machine and build folder.
    const juce::String values[] = {
        "Norlix Linvero",
        "1.6.0-3c939a0 (64Bit)",
        "QD71846",
        buildDateTime,
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName()
    };

    for (int i = 0; i < SystemMenuPanel::numInfoRows; ++i)
    {
        SCOPED_TRACE (i);
        auto& row = panel.getInfoRow (i);
        // Each info row is a direct child of the panel, and the rows take child indexes 0 to 4 in
        // order, ahead of the controls checked in a later test.
        EXPECT_EQ (row.getParentComponent(), &panel);
        EXPECT_EQ (row.getLabel (0)->getText(), captionKeys[i]);
        EXPECT_EQ (row.getLabel (1)->getText(), values[i]);
        EXPECT_EQ (panel.getChildComponent (i), &row);
    }

    EXPECT_EQ (SystemMenuPanel::getVersionText(), "1.6.0-3c939a0 (64Bit)");
    // The build stamp must match this pattern: a three-letter month, a day led by a space or by 1
    // to 3, a four-digit year, then " / " and a 24-hour time. On failure the message prints the
    // actual stamp.
    EXPECT_TRUE (std::regex_match (buildDateTime.toStdString(),
                                   std::regex ("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4} / [0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
        << buildDateTime;
}

TEST (SystemMenuPanel, GermanCaptionsAndButtons)
{
    ScopedInterfaceTexts texts ("de");
    SystemMenuPanel panel (noSettingsFile);

    // Only a sample of rows is checked here; rows 2 and 3 are left out.
    EXPECT_EQ (panel.getInfoRow (0).getLabel (0)->getText(), "PlugIn-Name");
    EXPECT_EQ (panel.getInfoRow (1).getLabel (0)->getText(), "Software-Version");
    EXPECT_EQ (panel.getInfoRow (4).getLabel (0)->getText(), "PlugIn-Pfad");
    EXPECT_EQ (panel.getUpdateButton().getButtonText(), "Update suchen");
    EXPECT_EQ (panel.getAutoCheckBox().getButtonText(), "Automatische Updatesuche beim Start aktivieren");
}

TEST (SystemMenuPanel, ChildrenAndTheirLooks)
{
    ScopedInterfaceTexts texts ("en");
    loadGlobalConfig (noSettingsFile);
    SystemMenuPanel panel (noSettingsFile);

    // Ten children: the five info rows at 0 to 4, then the five controls in the order checked
    // below. In child order the status label comes between the update button and the check box,
    // although on screen it sits beside the button.
    EXPECT_EQ (panel.getNumChildComponents(), 10);
    EXPECT_EQ (panel.getChildComponent (5), &panel.getDocumentationButton());
    EXPECT_EQ (panel.getChildComponent (6), &panel.getUpdateButton());
    EXPECT_EQ (panel.getChildComponent (7), &panel.getStatusLabel());
    EXPECT_EQ (panel.getChildComponent (8), &panel.getAutoCheckBox());
    EXPECT_EQ (panel.getChildComponent (9), &panel.getSettingsFileLabel());

    EXPECT_EQ (panel.getDocumentationButton().getButtonText(), "View Documentation");
    EXPECT_EQ (panel.getUpdateButton().getButtonText(), "Check for update");
    EXPECT_EQ (panel.getAutoCheckBox().getButtonText(), "Enable automatic update checking on startup");
    EXPECT_EQ (panel.getAutoCheckBox().getName(), "");

    // The status label uses plain 15-point text, white on a fully transparent background, aligned
    // top left so status text that runs to several lines grows downward.
    auto& status = panel.getStatusLabel();
    EXPECT_EQ (status.getName(), "");
    EXPECT_EQ (status.getFont().getHeight(), 15.0f);
    EXPECT_FALSE (status.getFont().isBold());
    EXPECT_EQ (status.findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (status.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (status.getJustificationType(), juce::Justification::topLeft);

    // Shown only when there is something to say about the settings file.
    EXPECT_FALSE (panel.getSettingsFileLabel().isVisible());
    EXPECT_EQ (panel.getSettingsFileLabel().getText(), "");
}

TEST (SystemMenuPanel, LayoutAtWidth400AndWidth0)
{
    // No problem with a settings file to show.
    loadGlobalConfig (noSettingsFile);
    SystemMenuPanel panel (noSettingsFile);
    // A height of 10 is smaller than the content. Layout follows the width only, and the panel
    // reports the height it needs through getContentHeight.
    panel.setSize (400, 10);

    // Rows stack with a 12-pixel gap: row i starts at 12 + 48 * i and is 36 high, so row 4 spans
    // 204 to 240. Each row takes the full width.
    for (int i = 0; i < SystemMenuPanel::numInfoRows; ++i)
        EXPECT_EQ (panel.getInfoRow (i).getBounds(), juce::Rectangle<int> (0, 12 + 48 * i, 400, 36)) << i;

    // Below the rows each block starts 12 pixels under the one above it: the documentation button
    // at 240 + 12 = 252, the check box at 252 + 30 + 12 = 294, the update button at 294 + 36 + 12
    // = 342.
    EXPECT_EQ (panel.getDocumentationButton().getBounds(), juce::Rectangle<int> (8, 252, 160, 30));
    EXPECT_EQ (panel.getAutoCheckBox().getBounds(), juce::Rectangle<int> (8, 294, 320, 36));
    EXPECT_EQ (panel.getUpdateButton().getBounds(), juce::Rectangle<int> (8, 342, 160, 30));
    // The status label starts 6 pixels above the update button (342 - 6 = 336) and 12 pixels right
    // of it (8 + 160 + 12 = 180). It ends at 180 + 208 = 388, 12 pixels short of the right edge.
    EXPECT_EQ (panel.getStatusLabel().getBounds(), juce::Rectangle<int> (180, 336, 208, 48));
    // Content height is the update button's bottom plus 24: 342 + 30 + 24 = 396.
    EXPECT_EQ (panel.getContentHeight(), 396);

    // Width 0 places nothing and keeps the content height.
    panel.setSize (0, 10);
    // Resizing to width 0 keeps the bounds and content height from the last real layout instead of
    // collapsing them.
    EXPECT_EQ (panel.getContentHeight(), 396);
    EXPECT_EQ (panel.getUpdateButton().getBounds(), juce::Rectangle<int> (8, 342, 160, 30));

    // A panel that has never had a nonzero width has never been laid out, so its height is 0 and
    // its children sit at the origin.
    SystemMenuPanel fresh (noSettingsFile);
    fresh.setSize (0, 10);
    EXPECT_EQ (fresh.getContentHeight(), 0);
    EXPECT_EQ (fresh.getUpdateButton().getPosition(), juce::Point<int>());
}

TEST (SystemMenuPanel, CheckBoxFollowsAndSavesTheFlag)
{
    // Puts the global auto-update flag back after the test, since this test flips it.
    ScopedAutoUpdateFlag restore;
    // A temporary settings folder; savedFlag reads back the flag written to its settings file.
    const ScopedSettingsFolder folder;
    loadGlobalConfig (folder.settingsFile);

    // Runs once from each starting value, each time with a fresh panel, so both directions of the
    // toggle are checked.
    for (const bool initial : { true, false })
    {
        SCOPED_TRACE (initial);
        // Set before the panel is built, because the box takes its first toggle state from the
        // flag when the panel is constructed.
        autoUpdateCheckEnabled = initial;
        SystemMenuPanel panel (folder.settingsFile);
        auto& box = panel.getAutoCheckBox();
        EXPECT_EQ (box.getToggleState(), initial);
        EXPECT_TRUE (box.isEnabled());

        // triggerClick delivers the click through the message loop, so the test pumps messages
        // until the global flag changes instead of checking at once.
        box.triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return autoUpdateCheckEnabled != initial; }));
        EXPECT_EQ (box.getToggleState(), ! initial);
        EXPECT_EQ (folder.savedFlag(), ! initial) << "saved at once";

        box.triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return autoUpdateCheckEnabled == initial; }));
        EXPECT_EQ (folder.savedFlag(), initial);
        // A save that succeeds leaves the settings-file line hidden.
        EXPECT_FALSE (panel.getSettingsFileLabel().isVisible());
    }
}

// A file the guard refuses is left alone and not read: the panel says so, names the file,
// and offers no choice that could not be kept.
TEST (SystemMenuPanel, SettingsFileLeftAloneIsShownAndTheBoxDisabled)
{
    ScopedInterfaceTexts texts ("en");
    ScopedAutoUpdateFlag restore;
    const ScopedSettingsFolder folder;
    // The attribute value is unquoted, which the guard refuses. The extra element lets the test
    // confirm the file is kept byte for byte.
    const juce::String userFile ("<NorlixLinvero><AutoUpdateCheck enabled=0/><Mine/></NorlixLinvero>");
    ASSERT_TRUE (folder.settingsFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.settingsFile.replaceWithText (userFile));

    // Set to true before loading, so the test can tell the flag was not taken from the file, which
    // holds 0.
    autoUpdateCheckEnabled = true;
    loadGlobalConfig (folder.settingsFile);
    SystemMenuPanel panel (folder.settingsFile);
    panel.setSize (400, 10);

    auto& line = panel.getSettingsFileLabel();
    EXPECT_TRUE (line.isVisible());
    EXPECT_EQ (line.getParentComponent(), &panel);
    EXPECT_TRUE (line.getText().startsWith ("The settings file is not used, so this choice cannot be saved:\n")) << line.getText();
    EXPECT_TRUE (line.getText().contains (folder.settingsFile.getFullPathName())) << line.getText();
    EXPECT_TRUE (line.getText().contains ("It holds markup that could be misread")) << line.getText();
    // The box is disabled because a choice made in it could not be stored.
    EXPECT_FALSE (panel.getAutoCheckBox().isEnabled());
    EXPECT_TRUE (panel.getAutoCheckBox().getToggleState()) << "the default, which is what runs";

    // The line sits between the check box and the update button, which move down by its height.
    EXPECT_EQ (panel.getAutoCheckBox().getBounds(), juce::Rectangle<int> (8, 294, 320, 36));
    // The line starts 4 pixels below the check box's bottom (294 + 36 + 4 = 334) and spans the
    // width minus 8 on each side (400 - 16 = 384).
    EXPECT_EQ (line.getBounds().getY(), 334);
    EXPECT_EQ (line.getWidth(), 384);
    EXPECT_GE (line.getHeight(), 3 * 13) << "three lines at least";
    // The update button sits 12 pixels below the line, and the status label keeps its 6-pixel
    // lift. The content height adds the button's 30 and the same 24-pixel bottom margin as the
    // default layout.
    const auto updateTop = line.getBottom() + 12;
    EXPECT_EQ (panel.getUpdateButton().getBounds(), juce::Rectangle<int> (8, updateTop, 160, 30));
    EXPECT_EQ (panel.getStatusLabel().getBounds(), juce::Rectangle<int> (180, updateTop - 6, 208, 48));
    EXPECT_EQ (panel.getContentHeight(), updateTop + 30 + 24);

    // Whatever the box gets, the file stays as the user wrote it, and the choice is taken back.
    panel.getAutoCheckBox().setToggleState (false, juce::dontSendNotification);
    panel.buttonClicked (&panel.getAutoCheckBox());
    EXPECT_TRUE (autoUpdateCheckEnabled);
    EXPECT_TRUE (panel.getAutoCheckBox().getToggleState()) << "not shown as taken";
    // The file text must match exactly, which shows that nothing was rewritten.
    EXPECT_EQ (folder.settingsFile.loadFileAsString(), userFile);
}

TEST (SystemMenuPanel, GermanTextForASettingsFileLeftAlone)
{
    ScopedInterfaceTexts texts ("de");
    const ScopedSettingsFolder folder;
    // Makes a folder where the settings file should be, so the guard finds a path that is not a
    // regular file.
    ASSERT_TRUE (folder.settingsFile.createDirectory().wasOk());

    loadGlobalConfig (folder.settingsFile);
    SystemMenuPanel panel (folder.settingsFile);

    // The whole German text is compared: the message, the path on its own line, then the reason,
    // with no trailing newline.
    EXPECT_EQ (panel.getSettingsFileLabel().getText(),
               juce::String::fromUTF8 ("Die Einstellungsdatei wird nicht verwendet, daher kann diese Wahl nicht gespeichert werden:\n")
                   + folder.settingsFile.getFullPathName() + "\n"
                   + juce::String::fromUTF8 ("Sie ist keine lesbare gewöhnliche Datei"));
}

// A choice that the file could not keep is taken back, and the panel says why.
TEST (SystemMenuPanel, ChoiceThatCannotBeSavedIsTakenBackAndShown)
{
    ScopedInterfaceTexts texts ("en");
    ScopedAutoUpdateFlag restore;
    const ScopedSettingsFolder folder;

    // A file where the settings file's folder would have to be made.
    const auto obstacle = folder.settingsFile.getParentDirectory();
    // Creates the grandparent folder so that only the obstacle stands in the way.
    ASSERT_TRUE (obstacle.getParentDirectory().createDirectory().wasOk());
    // Writing text here leaves a plain file where the settings folder would have to be.
    ASSERT_TRUE (obstacle.replaceWithText ("not a folder"));

    autoUpdateCheckEnabled = true;
    loadGlobalConfig (folder.settingsFile);
    SystemMenuPanel panel (folder.settingsFile);
    panel.setSize (400, 10);
    auto& box = panel.getAutoCheckBox();
    auto& line = panel.getSettingsFileLabel();
    // The settings file does not exist yet, so nothing is refused at load time. The line is hidden
    // and the layout has the default height of 396.
    EXPECT_FALSE (line.isVisible());
    EXPECT_TRUE (box.isEnabled());
    EXPECT_EQ (panel.getContentHeight(), 396);

    // Sets the box as a click would, then runs the handler directly so the result can be checked
    // without pumping messages.
    box.setToggleState (false, juce::dontSendNotification);
    panel.buttonClicked (&box);

    // The save failed, so both the global flag and the box go back to true.
    EXPECT_TRUE (autoUpdateCheckEnabled);
    EXPECT_TRUE (box.getToggleState()) << "not shown as taken";
    EXPECT_TRUE (box.isEnabled()) << "the next click may work";
    EXPECT_TRUE (line.isVisible());
    EXPECT_TRUE (line.getText().startsWith ("This choice could not be saved in the settings file:\n"
                                            + folder.settingsFile.getFullPathName() + "\nIts folder cannot be created"))
        << line.getText();
    // The line is now visible, so the content grows past the default 396.
    EXPECT_GT (panel.getContentHeight(), 396);

    // Once the folder can be made, the same click is saved and the line goes.
    ASSERT_TRUE (obstacle.deleteFile());
    box.setToggleState (false, juce::dontSendNotification);
    panel.buttonClicked (&box);

    EXPECT_FALSE (autoUpdateCheckEnabled);
    EXPECT_FALSE (box.getToggleState());
    EXPECT_FALSE (line.isVisible());
    EXPECT_EQ (folder.savedFlag(), false);
    // Hiding the line restores the default layout: a height of 396 and the update button back at y
    // 342.
    EXPECT_EQ (panel.getContentHeight(), 396);
    EXPECT_EQ (panel.getUpdateButton().getBounds(), juce::Rectangle<int> (8, 342, 160, 30));
}

// A settings file the user made read-only keeps what it holds and its permissions, even for a
// process that could write it anyway (root); the choice is not taken, and the panel says why.
TEST (SystemMenuPanel, ReadOnlySettingsFileKeepsItsContentAndTheChoiceIsTakenBack)
{
    ScopedInterfaceTexts texts ("en");
    ScopedAutoUpdateFlag restore;
    const ScopedSettingsFolder folder;
    // A valid file with the flag on, so loading works and the flag is expected to stay on after
    // the refused click.
    const juce::String userFile ("<NorlixLinvero><AutoUpdateCheck enabled=\"1\"/></NorlixLinvero>");
    ASSERT_TRUE (folder.settingsFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (folder.settingsFile.replaceWithText (userFile));
    const auto path = folder.settingsFile.getFullPathName();
    // Mode 0444 makes the file read-only for owner, group and others. A root process could still
    // write it, so the checks below apply there as well.
    ASSERT_EQ (::chmod (path.toRawUTF8(), 0444), 0);

    loadGlobalConfig (folder.settingsFile);
    ASSERT_TRUE (autoUpdateCheckEnabled) << "a read-only file is read";
    SystemMenuPanel panel (folder.settingsFile);
    panel.setSize (400, 10);
    auto& box = panel.getAutoCheckBox();
    auto& line = panel.getSettingsFileLabel();
    EXPECT_FALSE (line.isVisible());
    EXPECT_TRUE (box.isEnabled());

    box.setToggleState (false, juce::dontSendNotification);
    panel.buttonClicked (&box);

    EXPECT_TRUE (autoUpdateCheckEnabled);
    EXPECT_TRUE (box.getToggleState()) << "not shown as taken";
    EXPECT_TRUE (box.isEnabled()) << "the user may allow writing and click again";
    EXPECT_EQ (folder.settingsFile.loadFileAsString(), userFile);
    // stat must succeed, and the permission bits, masked with 07777 to drop the file-type bits,
    // must still read 0444.
    struct stat info {};
    EXPECT_EQ (::stat (path.toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0444u) << "still read-only";
    EXPECT_TRUE (line.isVisible());
    // In the read-only case the text is exact: the reason on the third line and nothing after it.
    EXPECT_EQ (line.getText(), "This choice could not be saved in the settings file:\n"
                                   + folder.settingsFile.getFullPathName() + "\nIt is read-only");

    // Once the user allows writing, the same click is saved and the line goes.
    ASSERT_EQ (::chmod (path.toRawUTF8(), 0644), 0);
    box.setToggleState (false, juce::dontSendNotification);
    panel.buttonClicked (&box);

    EXPECT_FALSE (autoUpdateCheckEnabled);
    EXPECT_FALSE (box.getToggleState());
    EXPECT_FALSE (line.isVisible());
    // savedFlag reads the file back and finds the new value, false.
    EXPECT_EQ (folder.savedFlag(), false);
}

TEST (SystemMenuPanel, ReleaseNotesPathUsesThePlatformSeparator)
{
    // A folder under the temp directory. Nothing needs to exist there, because only the path is
    // built.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("data");
    const auto notes = SystemMenuPanel::getReleaseNotesFile (folder);

    // The file sits two folder levels below the given root.
    EXPECT_EQ (notes.getFileName(), "Norlix_Linvero_V1-6-0_Release_Notes_EN.pdf");
    EXPECT_EQ (notes.getParentDirectory().getFileName(), "Linvero");
    EXPECT_EQ (notes.getParentDirectory().getParentDirectory().getFileName(), "Norlix");
    EXPECT_EQ (notes.getParentDirectory().getParentDirectory().getParentDirectory(), folder);
    EXPECT_FALSE (notes.getFullPathName().containsChar ('\\'));

    // Checking the path's end with the platform separator confirms that every part is joined with
    // it.
    const juce::String separator (juce::File::getSeparatorString());
    EXPECT_TRUE (notes.getFullPathName().endsWith (separator + "Norlix" + separator + "Linvero" + separator
                                                   + "Norlix_Linvero_V1-6-0_Release_Notes_EN.pdf"));

    const auto common = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
    // Without an argument, the root is the common application data folder.
    EXPECT_EQ (SystemMenuPanel::getReleaseNotesFile(), SystemMenuPanel::getReleaseNotesFile (common));
}

TEST (SystemMenuPanel, DocumentationButtonWithoutReleaseNotesShowsNothing)
{
    // With the notes folder present, a click would reveal it in the system file browser, so the
    // test runs only where the folder is missing.
    if (SystemMenuPanel::getReleaseNotesFile().getParentDirectory().exists())
        GTEST_SKIP() << "release notes folder present; revealing it would open a file browser";

    SystemMenuPanel panel (noSettingsFile);
    // Passes if the click returns without crashing; there is no state to check.
    panel.buttonClicked (&panel.getDocumentationButton());
    SUCCEED();
}

TEST (SystemMenuPanel, LastBuiltPanelFillsTheListenerSlot)
{
    // The update thread is one shared instance, and its listener slot holds at most one panel.
    auto& updater = UpdateThread::getInstance();

    auto first = std::make_unique<SystemMenuPanel> (noSettingsFile);
    // Each new panel takes the slot when constructed, replacing whatever was there.
    EXPECT_EQ (updater.getListener(), first.get());

    auto second = std::make_unique<SystemMenuPanel> (noSettingsFile);
    EXPECT_EQ (updater.getListener(), second.get());

    // An older panel going away leaves the newer panel in the slot.
    first.reset();
    EXPECT_EQ (updater.getListener(), second.get());

    auto third = std::make_unique<SystemMenuPanel> (noSettingsFile);
    EXPECT_EQ (updater.getListener(), third.get());
    third.reset();
    // Destroying the panel in the slot clears it to null; it is not handed back to an older panel
    // that is still alive.
    EXPECT_EQ (updater.getListener(), nullptr);
    second.reset();
    EXPECT_EQ (updater.getListener(), nullptr);
}

TEST (SystemMenuPanel, UpdateButtonStartsACheckAndTheStatusFollows)
{
    auto& updater = UpdateThread::getInstance();
    // Saved so the address can be restored at the end for later tests.
    const auto savedAddress = updater.getVersionListAddress();
    // A local port where nothing listens: the check fails at once.
    updater.setVersionListAddressForTesting (juce::URL ("http://127.0.0.1:9/versions.xml"));

    // A panel built before the one under test, used to show that only the panel built last gets
    // status updates.
    auto earlier = std::make_unique<SystemMenuPanel> (noSettingsFile);
    SystemMenuPanel panel (noSettingsFile);
    const auto before = panel.getStatusLabel().getText();

    panel.getUpdateButton().triggerClick();
    // updateCheckStarted becomes true once the click has gone through the message loop and started
    // the check.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return updateCheckStarted; }));
    // Starting a check does not change the label by itself.
    EXPECT_EQ (panel.getStatusLabel().getText(), before);

    // Waits up to 30000 ms for the failed check to change the label text. The check is then
    // stopped so it does not outlive the test.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return panel.getStatusLabel().getText() != before; }, 30000));
    updater.stopUpdateCheck();

    // The label copies the updater's status text exactly.
    EXPECT_EQ (panel.getStatusLabel().getText(), updater.getStatusText());
    EXPECT_FALSE (panel.getStatusLabel().getText().isEmpty());
    // Only the panel built last is told.
    EXPECT_EQ (earlier->getStatusLabel().getText(), before);

    // A panel built after the check shows its status at once.
    SystemMenuPanel later (noSettingsFile);
    // A panel built after the check reads the current status text in its constructor.
    EXPECT_EQ (later.getStatusLabel().getText(), updater.getStatusText());

    updater.setVersionListAddressForTesting (savedAddress);
}
