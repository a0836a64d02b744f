/*
 * Tests the update dialog's content component and the dialogs that the update thread's message
 * opens: the children's bounds, colours and texts, which link addresses get a URL, the English and
 * German texts, the three ways of closing, and the icon given to every window. Dialogs are opened
 * by posting ShowDialogMessage and pumping the message loop until one more appears, and TearDown
 * closes any left open. Two tests also write PNG snapshots to a gallery folder for a person to
 * look at.
 */
#include "UpdateTestSupport.h"
#include "WindowIconReader.h"

#include "core/InterfaceTexts.h"
#include "editor/lookandfeel/NorlixLookAndFeel.h"
#include "support/GallerySupport.h"
#include "support/TestHelpers.h"
#include "update/ShowDialogMessage.h"
#include "update/UpdateComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>


using namespace update_test_support;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

namespace
{
// These helpers rely on the child order label, link, OK button; dynamic_cast yields null when a
// child is missing or of another type.
juce::Label* contentLabelOf (juce::Component& c)       { return dynamic_cast<juce::Label*> (c.getChildComponent (0)); }
juce::HyperlinkButton* linkOf (juce::Component& c)     { return dynamic_cast<juce::HyperlinkButton*> (c.getChildComponent (1)); }
juce::TextButton* okButtonOf (juce::Component& c)      { return dynamic_cast<juce::TextButton*> (c.getChildComponent (2)); }

TEST (UpdateComponent, HasItsThreeChildrenWithTheirBoundsAndColours)
{
    UpdateComponent content ("Some content", "Norlix Linvero - version 1.7.0", "https://www.norlix.com/download");

    EXPECT_EQ (content.getWidth(), 400);
    EXPECT_EQ (content.getHeight(), 160);
    // ASSERT stops the test here if the count differs, since the index-based helpers below would
    // then point at other children.
    ASSERT_EQ (content.getNumChildComponents(), 3);

    auto* label = contentLabelOf (content);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getName(), "Version Update");
    EXPECT_EQ (label->getText(), "Some content");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (10, 10, 380, 80));
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::topLeft));
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xff000000));
    EXPECT_TRUE (label->isVisible());

    auto* link = linkOf (content);
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->getButtonText(), "Norlix Linvero - version 1.7.0");
    EXPECT_EQ (link->getURL().toString (true), "https://www.norlix.com/download");
    EXPECT_EQ (link->getBounds(), juce::Rectangle<int> (10, 90, 380, 22));
    EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xff007aff));
    EXPECT_TRUE (link->isVisible());

    auto* ok = okButtonOf (content);
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->getName(), "OK");
    EXPECT_EQ (ok->getButtonText(), "OK");
    EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (10, 130, 380, 22));
    EXPECT_TRUE (ok->isVisible());
}

TEST (UpdateComponent, OkOutsideADialogDoesNothing)
{
    // An empty address gives a link with no URL; the click is followed by pumping so that any
    // action it posts runs before the children are counted.
    UpdateComponent content ("text", "link", "");
    okButtonOf (content)->triggerClick();
    pumpMessages (20);
    // Still three children shows the click removed nothing while no dialog holds the content.
    EXPECT_EQ (content.getNumChildComponents(), 3);
}

//==============================================================================
struct AddressCase
{
    const char* address;
    bool opens;
};

// Each case says whether isOpenableAddress accepts it: only http and https, in any letter case and
// with surrounding spaces, pass; empty, host-less and other schemes do not.
const AddressCase addressCases[] = {
    { "https://www.norlix.com/download", true },
    { "http://www.norlix.com/download", true },
    { "HTTPS://WWW.NORLIX.COM/DOWNLOAD", true },
    { "https://www.norlix.com/download?version=1.7.0&lang=en", true },
    { "  https://www.norlix.com/download  ", true },
    { "", false },
    { "https://", false },
    { "file:///etc/passwd", false },
    { "file://C:/Windows/System32/calc.exe", false },
    { "javascript:alert(1)", false },
    { "data:text/html,<script>alert(1)</script>", false },
    { "C:\\Windows\\System32\\calc.exe", false },
    { "/usr/bin/xterm", false },
    { "calc.exe", false },
    { "ftp://ftp.norlix.com/setup.exe", false },
    { "smb://server/share/setup.exe", false },
    { "mailto:support@norlix.com", false },
};

// Lets gtest print a failing case as its address and expectation rather than as raw bytes.
void PrintTo (const AddressCase& c, std::ostream* os)
{
    *os << "\"" << c.address << "\" " << (c.opens ? "opens" : "is not opened");
}

class DownloadLinkAddress : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P (DownloadLinkAddress, OpensOnlyHttpAndHttps)
{
    const auto& c = GetParam();
    const juce::String address (c.address);

    EXPECT_EQ (UpdateComponent::isOpenableAddress (address), c.opens) << c.address;

    UpdateComponent content ("text", "Norlix Linvero - version 1.7.0", address);
    auto* link = linkOf (content);
    ASSERT_NE (link, nullptr);

    // The link text is shown either way.
    EXPECT_EQ (link->getButtonText(), "Norlix Linvero - version 1.7.0");

    if (c.opens)
    {
        EXPECT_TRUE (link->getURL().isWellFormed());
        // An accepted address is trimmed before it becomes the link's URL, so the padded case must
        // equal its trimmed form.
        EXPECT_EQ (link->getURL().toString (true), address.trim());
    }
    else
    {
        EXPECT_FALSE (link->getURL().isWellFormed()) << c.address;
        // A refused address still appears, untrimmed, in the tooltip, though the link has no
        // well-formed URL.
        EXPECT_EQ (link->getTooltip(), address) << "the address is still shown";
    }
}

INSTANTIATE_TEST_SUITE_P (Table, DownloadLinkAddress, ::testing::ValuesIn (addressCases));

//==============================================================================
/** Opens new-version dialogs through the message that the update thread posts. */
class NewVersionDialog : public ::testing::Test
{
protected:
    void TearDown() override
    {
        closeUpdateDialogs();
    }

    juce::DialogWindow* openDialog (const juce::String& version, const juce::String& url)
    {
        // Counts the dialogs first, so the wait succeeds only on a new one even while others are
        // still open.
        const auto before = findUpdateDialogs().size();
        (new ShowDialogMessage (std::make_unique<VersionInfo> (VersionInfo { version, url })))->post();

        if (! pumpMessagesUntil ([&] { return findUpdateDialogs().size() > before; }, 5000))
            return nullptr;

        // The extra 50 ms lets messages posted after the dialog appears run before it is checked.
        pumpMessages (50);
        return findUpdateDialogs().back();
    }
};

struct DialogTexts
{
    const char* displayLanguage;
    const char* title;
    const char* content;
};

void expectDialog (juce::DialogWindow& dialog, const DialogTexts& texts, const juce::String& linkText)
{
    EXPECT_EQ (dialog.getName().toStdString(), texts.title);
    EXPECT_EQ (dialog.getBackgroundColour(), juce::Colour (0xffdddee0));
    EXPECT_TRUE (dialog.isUsingNativeTitleBar());
    EXPECT_FALSE (dialog.isResizable());
    EXPECT_TRUE (dialog.isCurrentlyModal());
    EXPECT_TRUE (dialog.isOnDesktop());

    auto* content = getUpdateComponent (dialog);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getWidth(), 400);
    EXPECT_EQ (content->getHeight(), 160);
    EXPECT_EQ (contentLabelOf (*content)->getText().toStdString(), texts.content);
    EXPECT_EQ (linkOf (*content)->getButtonText(), linkText);
    EXPECT_EQ (okButtonOf (*content)->getButtonText(), "OK");
}

/** Makes the plug-in's look and feel the default, as a processor does; closes the dialogs before it goes. */
struct ScopedPluginLookAndFeel
{
    // Holds the look and feel by value, so the destructor clears the default after the dialogs are
    // closed and before the member itself is destroyed.
    ScopedPluginLookAndFeel()  { juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel); }

    ~ScopedPluginLookAndFeel()
    {
        closeUpdateDialogs();
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
    }

    NorlixLookAndFeel lookAndFeel;
};

void saveToGallery (juce::DialogWindow& dialog, const juce::String& name)
{
    // The compiled-in folder is used unless the environment variable of the same name is set.
    auto folder = juce::File (LINVERO_GALLERY_DIR);

    if (auto* fromEnvironment = std::getenv ("LINVERO_GALLERY_DIR"))
        folder = juce::File (fromEnvironment);

    // createDirectory also succeeds when the folder exists, so repeated runs replace their images.
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
    ASSERT_TRUE (testing_support::writeGalleryImage (image, folder.getChildFile (name)));
}

const DialogTexts englishDialog { "en-US",
                                  "New version available!",
                                  "A newer version of the Norlix Linvero is available. Click the link below to be redirected to the download page." };

const DialogTexts germanDialog { "de-DE",
                                 "Neue Version verfügbar!",
                                 "Es ist eine neuere Version der Norlix Linvero verfügbar. Klicken Sie den untenstehenden Link um auf die Download Seite zu gelangen." };

TEST_F (NewVersionDialog, ShowsTheEnglishTexts)
{
    // Declared before the dialog opens, so its destructor closes the dialog before the look and
    // feel goes.
    ScopedPluginLookAndFeel lookAndFeel;
    loadInterfaceTexts (englishDialog.displayLanguage);
    auto* dialog = openDialog ("1.7.0", "https://www.norlix.com/download");
    ASSERT_NE (dialog, nullptr);

    expectDialog (*dialog, englishDialog, "Norlix Linvero - version 1.7.0");
    EXPECT_EQ (linkOf (*getUpdateComponent (*dialog))->getURL().toString (true), "https://www.norlix.com/download");
    saveToGallery (*dialog, "update-dialog-english.png");
}

TEST_F (NewVersionDialog, ShowsTheGermanTexts)
{
    ScopedPluginLookAndFeel lookAndFeel;
    loadInterfaceTexts (germanDialog.displayLanguage);
    auto* dialog = openDialog ("1.7.0", "https://www.norlix.com/download");
    ASSERT_NE (dialog, nullptr);

    expectDialog (*dialog, germanDialog, "Norlix Linvero - version 1.7.0");
    saveToGallery (*dialog, "update-dialog-german.png");
}

TEST_F (NewVersionDialog, ShowsAVersionWithSuffixWhole)
{
    loadInterfaceTexts ("en-US");
    // An empty address gives no URL, yet the version suffix stays whole in the link text.
    auto* dialog = openDialog ("1.7.0-beta2", "");
    ASSERT_NE (dialog, nullptr);

    expectDialog (*dialog, englishDialog, "Norlix Linvero - version 1.7.0-beta2");
    EXPECT_FALSE (linkOf (*getUpdateComponent (*dialog))->getURL().isWellFormed());
}

TEST_F (NewVersionDialog, TwoResultsOpenTwoDialogs)
{
    loadInterfaceTexts ("en-US");
    ASSERT_NE (openDialog ("1.7.0", "https://a/"), nullptr);
    ASSERT_NE (openDialog ("1.8.0", "https://b/"), nullptr);
    // Each result opens its own dialog instead of replacing the first.
    EXPECT_EQ (findUpdateDialogs().size(), 2u);
}

enum class Dismissal
{
    okButton,
    escapeKey,
    closeButton
};

class NewVersionDialogDismissal : public NewVersionDialog,
                                  public ::testing::WithParamInterface<Dismissal>
{
};

TEST_P (NewVersionDialogDismissal, ClosesAndDeletesTheDialog)
{
    loadInterfaceTexts ("en-US");
    auto* dialog = openDialog ("1.7.0", "https://www.norlix.com/download");
    ASSERT_NE (dialog, nullptr);

    // SafePointers become null when their components are deleted, which is how the wait below sees
    // the deletion.
    juce::Component::SafePointer<juce::DialogWindow> watched (dialog);
    juce::Component::SafePointer<juce::Component> content (getUpdateComponent (*dialog));

    switch (GetParam())
    {
        case Dismissal::okButton:    okButtonOf (*content)->triggerClick(); break;
        // Sends Escape through the peer as a real key press would arrive; handleKeyPress returns
        // true when some component used it.
        case Dismissal::escapeKey:   EXPECT_TRUE (dialog->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey))); break;
        // Acts as the title bar's close button would, with no window manager involved.
        case Dismissal::closeButton: dialog->userTriedToCloseWindow(); break;
    }

    // Both the window and its content must be deleted, not merely hidden, within 5 s.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return watched == nullptr && content == nullptr; }, 5000));
    EXPECT_TRUE (findUpdateDialogs().empty());
}

// The name generator gives readable test names instead of the indexes 0 to 2.
INSTANTIATE_TEST_SUITE_P (AllWays, NewVersionDialogDismissal,
                          ::testing::Values (Dismissal::okButton, Dismissal::escapeKey, Dismissal::closeButton),
                          [] (const ::testing::TestParamInfo<Dismissal>& paramInfo) -> std::string
                          {
                              switch (paramInfo.param)
                              {
                                  case Dismissal::okButton:    return "OkButton";
                                  case Dismissal::escapeKey:   return "EscapeKey";
                                  case Dismissal::closeButton: return "CloseButton";
                              }

                              // Unreachable for the three listed values; it keeps the lambda
                              // returning on every path.
                              return "Unknown";
                          });

//==============================================================================
TEST_F (NewVersionDialog, GivesEveryWindowTheGearIcon)
{
    WindowIconReader reader;
    ASSERT_TRUE (reader.isOpen());

    juce::DocumentWindow otherWindow ("Other window", juce::Colours::grey, juce::DocumentWindow::allButtons);
    otherWindow.setUsingNativeTitleBar (true);
    otherWindow.setSize (200, 100);
    otherWindow.setVisible (true);
    pumpMessages (50);

    auto* otherPeer = otherWindow.getPeer();
    ASSERT_NE (otherPeer, nullptr);

    // A red 16 by 16 icon on another window lets the test see it replaced once a dialog opens.
    juce::Image previousIcon (juce::Image::ARGB, 16, 16, true);
    previousIcon.clear (previousIcon.getBounds(), juce::Colours::red);
    otherPeer->setIcon (previousIcon);
    ASSERT_EQ (reader.getIconSize (otherPeer->getNativeHandle()), juce::Point<int> (16, 16));

    loadInterfaceTexts ("en-US");
    auto* dialog = openDialog ("1.7.0", "https://www.norlix.com/download");
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (dialog->getPeer(), nullptr);

    // Opening the dialog gives the 41 by 41 icon to its own window and to windows that were open
    // before it, here the grey one.
    EXPECT_EQ (reader.getIconSize (dialog->getPeer()->getNativeHandle()), juce::Point<int> (41, 41));
    EXPECT_EQ (reader.getIconSize (otherPeer->getNativeHandle()), juce::Point<int> (41, 41));

    // Every peer JUCE knows of must then carry it, whatever its index.
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        EXPECT_EQ (reader.getIconSize (juce::ComponentPeer::getPeer (i)->getNativeHandle()), juce::Point<int> (41, 41)) << "peer " << i;
}
} // namespace
