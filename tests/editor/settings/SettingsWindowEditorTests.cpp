/*
 * Checks that the editor's settings button shows and hides the menu window at the place
 * getPositionNearOwner computes, and renders the editor with the window beside it into gallery
 * images. EditorOnDesktop puts a stereo processor's editor on the desktop, with its settings file
 * in a temporary folder. Its member order makes the processor outlive the editor and makes
 * restoreFlag put the global auto-update flag back last.
 */
#include "editor/EditorTestSupport.h"
#include "SettingsTestSupport.h"
#include "editor/settings/LinveroMenu.h"
#include "editor/settings/MenuWindowBase.h"
#include "editor/main/PalvexAudioProcessorEditor.h"
#include "support/GallerySupport.h"

using namespace editor_testing;
using namespace settings_testing;

namespace
{
/** A stereo processor's editor on the desktop, with its settings file in a temporary folder. */
struct EditorOnDesktop
{
    // Creates the folder before the editor is given a settings file inside it, then puts the
    // editor on the desktop and pumps messages so its native window exists before any test reads
    // screen bounds.
    explicit EditorOnDesktop (juce::Point<int> position)
        : folder (testing_support::makeUniqueTemporaryFolder ("LinveroSettingsWindow-"))
    {
        folder.createDirectory();
        editor = std::make_unique<PalvexAudioProcessorEditor> (host.processor, getGlobalConfigFile (folder));
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setTopLeftPosition (position);
        editor->setVisible (true);
        testing_support::pumpMessages (30);
    }

    ~EditorOnDesktop()
    {
        // The editor is destroyed before its settings folder is deleted; the members then go in
        // reverse order of declaration, so host's processor outlives the editor and restoreFlag
        // resets the global flag last.
        editor.reset();
        folder.deleteRecursively();
    }

    ScopedAutoUpdateFlag restoreFlag;
    ProcessorWithInputs host { 2 };
    juce::File folder;
    std::unique_ptr<PalvexAudioProcessorEditor> editor;
};
} // namespace

TEST (SettingsWindowWithEditor, SettingsButtonShowsTheWindowBesideTheEditor)
{
    EditorOnDesktop shown ({ 120, 150 });
    auto& editor = *shown.editor;
    auto& window = editor.getMenuWindow();

    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (window.getContentComponent(), &editor.getMenu());

    // Three rounds check that each showing is placed afresh and that a second click hides the
    // window again.
    for (int showing = 0; showing < 3; ++showing)
    {
        SCOPED_TRACE (showing);
        editor.getSettingsButton().triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return window.isVisible(); }));

        const auto editorBounds = editor.getScreenBounds();
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (editorBounds.getPosition());
        ASSERT_NE (display, nullptr);

        // Computed by the same function the window uses, for a 400 by 520 window on the editor's
        // display; the next check pins the result to the editor's right side, 15 pixels past its
        // edge.
        const auto expected = MenuWindowBase::getPositionNearOwner (editorBounds, { 400, 520 }, display->totalArea,
                                                                    juce::Desktop::getInstance().getDisplays().getTotalBounds (true),
                                                                    window.getBorderThickness());
        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (expected.x, expected.y, 400, 520));
        EXPECT_EQ (window.getX(), editorBounds.getRight() + 15);
        EXPECT_TRUE (display->totalArea.contains (window.getBounds()));

        editor.getSettingsButton().triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! window.isVisible(); }));
    }
}

TEST (SettingsWindowWithEditor, RenderedBesideTheEditorForTheGallery)
{
    EditorOnDesktop shown ({ 60, 100 });
    auto& editor = *shown.editor;
    auto& window = editor.getMenuWindow();
    auto& tabs = editor.getMenu().getTabbedComponent();

    editor.getSettingsButton().triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return window.isVisible(); }));

    const auto folder = juce::File (LINVERO_SETTINGS_GALLERY_DIR);
    ASSERT_TRUE (folder.createDirectory());

    const char* names[] = { "settings-beside-editor-system.png", "settings-beside-editor-audio.png" };

    for (int i = 0; i < 2; ++i)
    {
        tabs.setCurrentTabIndex (i);
        testing_support::pumpMessages (30);

        // Both windows as they stand on the screen, on a neutral background.
        const auto area = editor.getScreenBounds().getUnion (window.getBounds()).expanded (10);
        // The area is the union of editor and window, widened by 10 on each side; each snapshot is
        // drawn at its screen position minus the area's origin, so both keep their on-screen
        // arrangement.
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff6a6a6a));
            g.drawImageAt (editor.createComponentSnapshot (editor.getLocalBounds()), editor.getScreenX() - area.getX(), editor.getScreenY() - area.getY());
            g.drawImageAt (window.createComponentSnapshot (window.getLocalBounds()), window.getX() - area.getX(), window.getY() - area.getY());
        }

        ASSERT_TRUE (testing_support::writeGalleryImage (image, folder.getChildFile (names[i])));
    }
}
