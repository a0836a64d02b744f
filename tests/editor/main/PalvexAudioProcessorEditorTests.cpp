/*
 * Google Test suites for the plug-in editor, each built on EditorFixture: a processor on the
 * simulated device platform, an editor built on demand and a settings file in a temporary folder.
 * They check the editor's children and fixed layout, and how the device button, tooltips and
 * control enabling follow the device link's state and the MIDI output. They also cover each
 * button's click, the inactive state a rejected sample rate brings, painting and hover repaints,
 * and reading and writing the settings file. A global environment set up before any test redirects
 * HOME and the update check, so editors built at the default location stay inside a temporary
 * folder. States the link's thread reaches are awaited by pumping the message loop, since the
 * editor refreshes through messages.
 */
#include "EditorFixture.h"
#include "editor/settings/LinveroMenu.h"
#include "editor/settings/MenuWindowBase.h"
#include "editor/settings/SystemMenuPanel.h"
#include "update/UpdateThread.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace editor_testing;

namespace
{
/** Points HOME at a fresh temporary folder for the whole program, so that editors
    built with the default settings location never touch the user's own folder.
    Also points the update check that opening an editor arms at a closed local port. */
class TemporaryHome : public ::testing::Environment
{
public:
    // Runs once before the first test, so both the update check armed by opening an editor and
    // settings at the default location see the redirected values.
    void SetUp() override
    {
        UpdateThread::getInstance().setVersionListAddressForTesting (juce::URL ("http://127.0.0.1:9/versions.xml"));

        // HOME may be unset, and savedHome then stays empty.
        if (const char* home = getenv ("HOME"))
            savedHome = home;

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("LinveroEditorHome-" + juce::Uuid().toString());
        folder.createDirectory();
        // The final 1 overwrites an existing HOME; the default-location test below checks that the
        // settings path then falls inside this folder.
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("HOME", savedHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::String savedHome;
    juce::File folder;
};

// Registered during static initialisation, so it applies to every test in this program. Google
// Test owns the environment, and the cast keeps a typed pointer for reading its folder later.
auto* const temporaryHome = dynamic_cast<TemporaryHome*> (::testing::AddGlobalTestEnvironment (new TemporaryHome()));

// The three images an ImageButton shows: at rest, under the mouse and pressed.
struct DeviceImages
{
    juce::Image normal, over, down;
};

// Expected device button images for a state. Any state not named, FormatNotSupported among them,
// gets the one format picture in all three slots, so the button shows no hover or press change
// there.
DeviceImages imagesFor (int state)
{
    using namespace LinveroBinaryData;

    switch (state)
    {
        case DeviceState::NoDevice:
            return { embedded (device_no_device_normal_png, device_no_device_normal_pngSize),
                     embedded (device_no_device_over_png, device_no_device_over_pngSize),
                     embedded (device_no_device_down_png, device_no_device_down_pngSize) };
        case DeviceState::DeviceFound:
            return { embedded (device_routing_off_normal_png, device_routing_off_normal_pngSize),
                     embedded (device_routing_off_over_png, device_routing_off_over_pngSize),
                     embedded (device_routing_off_down_png, device_routing_off_down_pngSize) };
        case DeviceState::Routing:
            return { embedded (device_routing_on_normal_png, device_routing_on_normal_pngSize),
                     embedded (device_routing_on_over_png, device_routing_on_over_pngSize),
                     embedded (device_routing_on_down_png, device_routing_on_down_pngSize) };
        default:
        {
            const auto image = embedded (device_format_not_supported_png, device_format_not_supported_pngSize);
            return { image, image, image };
        }
    }
}

// The picture expected in all three slots while a routing request from a click is pending.
juce::Image busyImage()
{
    return embedded (LinveroBinaryData::device_busy_png, LinveroBinaryData::device_busy_pngSize);
}

::testing::AssertionResult showsImages (juce::ImageButton& button, const DeviceImages& expected)
{
    // Image equality compares shared pixel data, and the image cache returns the same image for
    // the same embedded data, so this checks which pictures were set on the button.
    if (button.getNormalImage() == expected.normal && button.getOverImage() == expected.over
        && button.getDownImage() == expected.down)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "the button shows other images";
}

/** WCAG 2 relative luminance of an opaque colour. */
double relativeLuminance (juce::Colour c)
{
    // Linearises one sRGB channel: 0 maps to 0, 255 to 1, and 128 to about 0.216.
    const auto linear = [] (juce::uint8 v)
    {
        const auto x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

/** WCAG 2 contrast ratio of two opaque colours, from 1 to 21. */
double contrastRatio (juce::Colour a, juce::Colour b)
{
    // Alpha is ignored, so only opaque pixels give a meaningful ratio. White against black gives
    // (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1.
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

// The command byte goes fifth in a fixed six-byte message; tests compare whole messages with what
// the simulated port recorded.
std::vector<juce::uint8> mmc (juce::uint8 command)
{
    return { 0xf0, 0x7f, 0x00, 0x06, command, 0xf7 };
}

// Expected enabled flags. Reset Loudness, Time, Ref + and Ref - share one flag because the tests
// expect them to switch together.
struct Enabling
{
    bool followToggle, resetToggle, start, stop, others;
};

::testing::AssertionResult enablingIs (PalvexAudioProcessorEditor& editor, Enabling expected)
{
    // Entries follow the MMC buttons' indices 0 to 5 after the two toggles, in the same order as
    // names. The first mismatch is reported by name, and later ones are not checked.
    const bool actual[] = { editor.getFollowDawToggle().isEnabled(), editor.getResetOnPlayToggle().isEnabled(),
                            editor.getMmcButton (0).isEnabled(), editor.getMmcButton (1).isEnabled(),
                            editor.getMmcButton (2).isEnabled(), editor.getMmcButton (3).isEnabled(),
                            editor.getMmcButton (4).isEnabled(), editor.getMmcButton (5).isEnabled() };
    const bool wanted[] = { expected.followToggle, expected.resetToggle, expected.start, expected.stop,
                            expected.others, expected.others, expected.others, expected.others };
    const char* names[] = { "follow", "reset", "Start", "Stop", "Reset Loudness", "Time", "Ref +", "Ref -" };

    for (int i = 0; i < 8; ++i)
        if (actual[i] != wanted[i])
            return ::testing::AssertionFailure() << names[i] << (actual[i] ? " is enabled" : " is disabled");

    return ::testing::AssertionSuccess();
}
} // namespace

//==============================================================================
using EditorConstruction = EditorFixture;

// An editor at the fixed 220 x 350, active, with its eleven children in order.
TEST_F (EditorConstruction, SizeChildrenAndNames)
{
    auto& e = openEditor();

    EXPECT_EQ (e.getWidth(), 220);
    EXPECT_EQ (e.getHeight(), 350);
    EXPECT_TRUE (e.isActive());
    EXPECT_EQ (e.getInactiveText(), "");

    // frame, device button, settings button, the six MMC buttons, the two toggles
    juce::Component* expected[] = { &e.getFrame(), &e.getDeviceButton(), &e.getSettingsButton(),
                                    &e.getMmcButton (0), &e.getMmcButton (1), &e.getMmcButton (2),
                                    &e.getMmcButton (3), &e.getMmcButton (4), &e.getMmcButton (5),
                                    &e.getFollowDawToggle(), &e.getResetOnPlayToggle() };
    // Child order is their z-order, so the frame, first, is painted beneath every control.
    ASSERT_EQ (e.getNumChildComponents(), 11);

    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (e.getChildComponent (i), expected[i]) << "child " << i;
        EXPECT_TRUE (expected[i]->isVisible()) << "child " << i;
    }

    EXPECT_EQ (e.getDeviceButton().getName(), "VespinButton");
    EXPECT_EQ (e.getSettingsButton().getName(), "SettingsButton");
    EXPECT_EQ (e.getFollowDawToggle().getName(), "");
    EXPECT_EQ (e.getResetOnPlayToggle().getName(), "");

    const char* keys[] = { "Start", "Stop", "Reset Loudness", "Time", "Ref +", "Ref -" };

    for (int i = 0; i < 6; ++i)
    {
        // Each MMC button keeps its untranslated key and, with the English texts loaded in SetUp,
        // shows the same words as its caption.
        EXPECT_EQ (e.getMmcButton (i).getTextKey(), keys[i]);
        EXPECT_EQ (e.getMmcButton (i).getButtonText(), keys[i]);
        EXPECT_EQ (e.getMmcButton (i).getName(), "");
        EXPECT_EQ (e.getMmcButton (i).getTooltip(), "");
    }

    bool frameTakesClicks = true, frameChildrenTakeClicks = true;
    e.getFrame().getInterceptsMouseClicks (frameTakesClicks, frameChildrenTakeClicks);
    EXPECT_FALSE (frameTakesClicks);
    EXPECT_FALSE (frameChildrenTakeClicks);
    // The 2000 ms timer is the periodic refresh; later tests call timerCallback directly instead
    // of waiting for it.
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.getTimerInterval(), 2000);
}

TEST_F (EditorConstruction, TogglesShowTranslatedTextsAndAttributeValues)
{
    struct Case
    {
        const char* language;
        bool follow, reset;
        const char *followText, *resetText, *followTip;
    };

    const Case cases[] = {
        { "en-US", true, false, "Follow DAW", "Reset on Play", "Automatically link the Start/Stop function to the DAW play cursor" },
        { "de-DE", false, true, "Folge DAW", "Reset bei Play", "Automatische Verkn\xc3\xbcpfung der Start-/Stop-Funktion an die DAW Wiedergabe" },
    };

    // Texts and attribute values are set before openEditor, which builds a new editor that reads
    // them at construction.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        loadInterfaceTexts (c.language);
        processor->dawFollowTransport.setValue (c.follow);
        processor->dawResetOnStop.setValue (c.reset);

        auto& e = openEditor();
        EXPECT_EQ (e.getFollowDawToggle().getButtonText(), juce::String::fromUTF8 (c.followText));
        EXPECT_EQ (e.getResetOnPlayToggle().getButtonText(), juce::String::fromUTF8 (c.resetText));
        EXPECT_EQ (e.getFollowDawToggle().getTooltip(), juce::String::fromUTF8 (c.followTip));
        // The reset toggle's tooltip is compared with its key's translation in the loaded
        // language, not with a written-out text.
        EXPECT_EQ (e.getResetOnPlayToggle().getTooltip(), juce::translate ("tt_daw_reset"));
        EXPECT_EQ (e.getFollowDawToggle().getToggleState(), c.follow);
        EXPECT_EQ (e.getResetOnPlayToggle().getToggleState(), c.reset);
    }
}

TEST_F (EditorConstruction, TogglesDoNotFollowLaterAttributeChanges)
{
    auto& e = openEditor();
    // The toggles take their state only when the editor is built. The refresh updates device
    // status and enabling but leaves the follow toggle off.
    processor->dawFollowTransport.setValue (true);
    e.updateDeviceStatus();
    EXPECT_FALSE (e.getFollowDawToggle().getToggleState());
}

TEST_F (EditorConstruction, SettingsWindowIsBuiltHiddenWithTheMenuAsContent)
{
    auto& e = openEditor();
    auto& window = e.getMenuWindow();

    EXPECT_EQ (window.getName(), "Settings");
    EXPECT_FALSE (window.isVisible());
    // The menu is the window's content and the editor its owner; the destruction test below shows
    // the window and menu going with the editor.
    EXPECT_EQ (window.getContentComponent(), &e.getMenu());
    EXPECT_EQ (window.getOwner(), &e);

    EXPECT_FALSE (e.getTooltipWindow().isOpaque());
    // The tooltip window draws with the editor's own look and feel.
    EXPECT_EQ (&e.getTooltipWindow().getLookAndFeel(), &e.getLookAndFeel());
}

TEST_F (EditorConstruction, PutsNoWindowOnTheDesktop)
{
    const auto components = juce::Desktop::getInstance().getNumComponents();
    const auto peers = juce::ComponentPeer::getNumPeers();

    auto& e = openEditor();
    // Twenty passes of the message loop give any deferred desktop work a chance to run; neither
    // window may appear until asked.
    testing_support::pumpMessages (20);

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), components);
    EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peers);
    EXPECT_FALSE (e.getMenuWindow().isOnDesktop());
    EXPECT_FALSE (e.getTooltipWindow().isOnDesktop());
}

TEST_F (EditorConstruction, DestructionTakesItsWindowsOffTheDesktop)
{
    const auto before = juce::Desktop::getInstance().getNumComponents();
    // A SafePointer turns null when its component is deleted, which shows the menu was destroyed
    // along with the editor.
    juce::Component::SafePointer<juce::Component> menu;

    {
        auto& e = openEditor();
        menu = &e.getMenu();
        e.getSettingsButton().triggerClick();
        // The window reaches the desktop only after messages are handled, hence the wait.
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.getMenuWindow().isOnDesktop(); }));
        EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), before);
        closeEditor();
    }

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), before);
    EXPECT_EQ (menu.getComponent(), nullptr);
}

//==============================================================================
using EditorLayout = EditorFixture;

TEST_F (EditorLayout, BoundsTable)
{
    auto& e = openEditor();

    struct Case
    {
        int w, h;
        int rowHeight;
        int rows[6];
        juce::Rectangle<int> refPlus, refMinus, device, settings;
    };

    // The rule the cases encode: row height is (h - 120) / 7, truncated. Six rows of width w - 38
    // start at y = 19, each rowHeight + 2 below the last. Ref + and Ref - share the seventh row,
    // each (w - 38 - 2) / 2 wide with a 2-pixel gap, e.g. 182 gives 90 and x = 111. The image
    // buttons are 41 square, bottoms 40 above the editor's bottom, at x = 31 and w - 72.
    const Case cases[] = {
        // (350 - 120) / 7 = 32.86 truncates to 32
        { 220, 350, 32, { 19, 53, 87, 121, 155, 189 }, { 19, 223, 90, 32 }, { 111, 223, 90, 32 }, { 31, 269, 41, 41 }, { 148, 269, 41, 41 } },
        { 220, 351, 33, { 19, 54, 89, 124, 159, 194 }, { 19, 229, 90, 33 }, { 111, 229, 90, 33 }, { 31, 270, 41, 41 }, { 148, 270, 41, 41 } },
        { 301, 500, 54, { 19, 75, 131, 187, 243, 299 }, { 19, 355, 130, 54 }, { 151, 355, 130, 54 }, { 31, 419, 41, 41 }, { 229, 419, 41, 41 } },
    };

    // The editor keeps 220 x 350 against every other size; the layout rule is checked
    // at other sizes with the limits lifted, which no host can do (JUCE wants limits of at least 1).
    e.setResizeLimits (1, 1, 1000, 1000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        // setSize runs resized, which lays out every control for the new size.
        e.setSize (c.w, c.h);

        EXPECT_EQ (e.getFrame().getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h));

        juce::Component* rows[] = { &e.getFollowDawToggle(), &e.getResetOnPlayToggle(), &e.getMmcButton (0),
                                    &e.getMmcButton (1), &e.getMmcButton (2), &e.getMmcButton (3) };

        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (rows[i]->getBounds(), juce::Rectangle<int> (19, c.rows[i], c.w - 38, c.rowHeight)) << "row " << i;

        EXPECT_EQ (e.getMmcButton (4).getBounds(), c.refPlus);
        EXPECT_EQ (e.getMmcButton (5).getBounds(), c.refMinus);
        EXPECT_EQ (e.getDeviceButton().getBounds(), c.device);
        EXPECT_EQ (e.getSettingsButton().getBounds(), c.settings);
    }
}

TEST_F (EditorLayout, KeepsItsFixedSizeAgainstEveryOther)
{
    auto& e = openEditor();

    // Not resizable, with minimum and maximum both 220 x 350, so the constrainer forces that size
    // on every request.
    EXPECT_FALSE (e.isResizable());
    ASSERT_NE (e.getConstrainer(), nullptr);
    EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 220);
    EXPECT_EQ (e.getConstrainer()->getMaximumWidth(), 220);
    EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 350);
    EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), 350);

    struct Case
    {
        const char* name;
        juce::Rectangle<int> requested;
    };

    const Case cases[] = {
        { "wider, as Ardour's plug-in window", { 0, 0, 380, 350 } },
        { "one pixel higher", { 0, 0, 220, 351 } },
        { "smaller", { 0, 0, 100, 120 } },
        { "empty", { 0, 0, 0, 0 } },
        { "moved and wider", { 10, 20, 380, 400 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        e.setBounds (c.requested);

        // The requested position is kept and only the size replaced: (10, 20, 380, 400) ends as
        // (10, 20, 220, 350).
        EXPECT_EQ (e.getBounds(), c.requested.withSize (220, 350));
        EXPECT_EQ (e.getFrame().getBounds(), juce::Rectangle<int> (0, 0, 220, 350));
        // The controls keep the 220 x 350 layout from the bounds table: row 4 at y = 155, 182
        // wide.
        EXPECT_EQ (e.getMmcButton (2).getBounds(), juce::Rectangle<int> (19, 155, 182, 32));
        EXPECT_EQ (e.getMmcButton (5).getBounds(), juce::Rectangle<int> (111, 223, 90, 32));
        EXPECT_EQ (e.getSettingsButton().getBounds(), juce::Rectangle<int> (148, 269, 41, 41));
    }
}

TEST_F (EditorLayout, KeepsItsFixedSizeInAParentThatSizesIt)
{
    auto& e = openEditor();

    // A wrapper that lays its child out across its own width, as JUCE's VST3 wrapper does.
    struct Wrapper : public juce::Component
    {
        void resized() override
        {
            if (auto* child = getChildComponent (0))
                child->setBounds (getLocalBounds());
        }
    } wrapper;

    // Sizing the wrapper runs its resized, which asks the editor for 380 x 350; the constraint
    // turns that back into 220 x 350 at (0, 0).
    wrapper.addAndMakeVisible (e);
    wrapper.setSize (380, 350);

    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 220, 350));
    EXPECT_EQ (e.getMmcButton (2).getWidth(), 182);
    // The editor is detached before the local wrapper is destroyed, so the fixture's editor is not
    // left pointing at a parent that no longer exists.
    wrapper.removeChildComponent (&e);
}

//==============================================================================
using DeviceStatus = EditorFixture;

TEST_F (DeviceStatus, TooltipTableInBothLanguages)
{
    struct Case
    {
        const char* language;
        int state;
        const char* name;
        const char* tooltip;
    };

    // getDeviceTooltip is static and reads the current translations, so each case loads its
    // language first. An empty name gives the generic device words in that language.
    const Case cases[] = {
        // The English first part of the disconnected text is a blank that the trim removes.
        { "en-US", DeviceState::NoDevice, "Norlix USB Audio", "Norlix USB Audio disconnected" },
        { "en-US", DeviceState::NoDevice, "", "USB audio device disconnected" },
        { "en-US", DeviceState::FormatNotSupported, "Norlix Dovra Vespin", "Channel setup or sample rate not supported by Norlix Dovra Vespin" },
        { "en-US", DeviceState::FormatNotSupported, "", "Channel setup or sample rate not supported by USB audio device" },
        { "en-US", DeviceState::DeviceFound, "Norlix USB Audio", "Enable Routing to Norlix USB Audio" },
        { "en-US", DeviceState::DeviceFound, "", "Enable Routing to USB audio device" },
        { "en-US", DeviceState::Routing, "Norlix USB Audio", "Disable Routing to Norlix USB Audio" },
        { "en-US", DeviceState::Routing, "", "Disable Routing to USB audio device" },
        { "de-DE", DeviceState::NoDevice, "Norlix USB Audio", "Verbindung zu Norlix USB Audio getrennt" },
        { "de-DE", DeviceState::NoDevice, "", "Verbindung zu USB Audio Ger\xc3\xa4t getrennt" },
        { "de-DE", DeviceState::FormatNotSupported, "Norlix USB Audio", "Kanal-Konfiguration oder Samplerate wird von Norlix USB Audio nicht unterst\xc3\xbctzt" },
        { "de-DE", DeviceState::FormatNotSupported, "", "Kanal-Konfiguration oder Samplerate wird von USB Audio Ger\xc3\xa4t nicht unterst\xc3\xbctzt" },
        { "de-DE", DeviceState::DeviceFound, "Norlix USB Audio", "Routing zu Norlix USB Audio aktivieren" },
        { "de-DE", DeviceState::DeviceFound, "", "Routing zu USB Audio Ger\xc3\xa4t aktivieren" },
        { "de-DE", DeviceState::Routing, "Norlix Dovra Vespin", "Routing zu Norlix Dovra Vespin unterbrechen" },
        { "de-DE", DeviceState::Routing, "", "Routing zu USB Audio Ger\xc3\xa4t unterbrechen" },
        // The name is looked up like a key.
        { "de-DE", DeviceState::DeviceFound, "Info", "Routing zu Info-Men\xc3\xbc aktivieren" },
        // States the button does not show have no tooltip.
        { "en-US", DeviceState::NoRequest, "Norlix USB Audio", "" },
        { "en-US", DeviceState::Idle, "Norlix USB Audio", "" },
        { "en-US", DeviceState::RoutingNotSupported, "Norlix USB Audio", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.language) + " " + stateName (c.state) + " '" + c.name + "'");
        loadInterfaceTexts (c.language);
        EXPECT_EQ (PalvexAudioProcessorEditor::getDeviceTooltip (c.state, c.name), juce::String::fromUTF8 (c.tooltip));
    }
}

TEST_F (DeviceStatus, ButtonImagesTooltipAndEnablingForEveryState)
{
    struct Case
    {
        int state;
        bool midi, follow;
        Enabling enabling;
    };

    // Without the MIDI output nothing is usable. With it and follow off, all but the reset toggle
    // are enabled. With follow on, both toggles and the four other MMC buttons are enabled but
    // Start and Stop are not.
    const Enabling allOff { false, false, false, false, false };
    const Enabling followOff { true, false, true, true, true };
    const Enabling followOn { true, true, false, false, true };

    // Every state with and without the output, and with follow off and on: 16 cases. In this table
    // the enabling depends only on the output and follow, never on the state.
    const Case cases[] = {
        { DeviceState::NoDevice, false, false, allOff },
        { DeviceState::NoDevice, false, true, allOff },
        { DeviceState::NoDevice, true, false, followOff },
        { DeviceState::NoDevice, true, true, followOn },
        { DeviceState::DeviceFound, false, false, allOff },
        { DeviceState::DeviceFound, false, true, allOff },
        { DeviceState::DeviceFound, true, false, followOff },
        { DeviceState::DeviceFound, true, true, followOn },
        { DeviceState::Routing, false, false, allOff },
        { DeviceState::Routing, false, true, allOff },
        { DeviceState::Routing, true, false, followOff },
        { DeviceState::Routing, true, true, followOn },
        { DeviceState::FormatNotSupported, false, false, allOff },
        { DeviceState::FormatNotSupported, false, true, allOff },
        { DeviceState::FormatNotSupported, true, false, followOff },
        { DeviceState::FormatNotSupported, true, true, followOn },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (stateName (c.state)) + (c.midi ? " with" : " without") + " MIDI output, follow "
                      + (c.follow ? "on" : "off"));
        // Each case starts from a fresh processor and simulation, so no device or attribute
        // carries over from the last case.
        restart();
        // Set before the editor is built, which reads the attribute at construction.
        processor->dawFollowTransport.setValue (c.follow);
        driveTo (c.state, c.midi);
        // An ASSERT inside driveTo ends only driveTo, so the fatal failure is checked here to stop
        // this test as well.
        ASSERT_FALSE (HasFatalFailure());

        auto& e = openEditor();
        // A device that was never found has no display name.
        const auto name = (c.state == DeviceState::NoDevice && ! c.midi) ? juce::String() : usbDisplayName;
        ASSERT_EQ (handler().getDisplayName(), name);

        // Enabled only in DeviceFound and Routing, the two states where a click asks the link for
        // something.
        EXPECT_EQ (e.getDeviceButton().isEnabled(), c.state == DeviceState::DeviceFound || c.state == DeviceState::Routing);
        EXPECT_TRUE (showsImages (e.getDeviceButton(), imagesFor (c.state)));
        EXPECT_EQ (e.getDeviceButton().getTooltip(), PalvexAudioProcessorEditor::getDeviceTooltip (c.state, name));
        EXPECT_TRUE (enablingIs (e, c.enabling));

        // Disabled controls stay visible in every state.
        for (int i = 0; i < e.getNumChildComponents(); ++i)
            EXPECT_TRUE (e.getChildComponent (i)->isVisible());
    }
}

// One parameter for the contrast test: a label, the state to reach and whether the MIDI output is
// present.
struct DisabledStateCase
{
    const char* name;
    int state;
    bool withMidiOutput;
};

// Lets Google Test print a failing parameter by its label.
void PrintTo (const DisabledStateCase& c, std::ostream* os)
{
    *os << c.name;
}

class DisabledDeviceState : public EditorFixture,
                            public ::testing::WithParamInterface<DisabledStateCase>
{
};

// A disabled device button still shows the device's state: the icon's most visible
// pixels stand out from the editor's background by at least 3 : 1.
TEST_P (DisabledDeviceState, IconReadsAgainstTheBackground)
{
    driveTo (GetParam().state, GetParam().withMidiOutput);
    auto& e = openEditor();
    auto& button = e.getDeviceButton();
    ASSERT_FALSE (button.isEnabled());

    // Rendering with the button and again with it hidden gives, pixel for pixel, the icon against
    // exactly the background behind it.
    const auto shown = render (e);
    button.setVisible (false);
    const auto background = render (e);

    std::vector<double> contrasts;

    for (int y = button.getY(); y < button.getBottom(); ++y)
        for (int x = button.getX(); x < button.getRight(); ++x)
            contrasts.push_back (contrastRatio (shown.getPixelAt (x, y), background.getPixelAt (x, y)));

    // The most visible pixels: the 40 of highest contrast, a stroke of a small glyph.
    constexpr size_t numMostVisible = 40;
    // A 41 x 41 button gives 1681 pixels, far more than 40.
    ASSERT_GE (contrasts.size(), numMostVisible);
    std::sort (contrasts.begin(), contrasts.end(), std::greater<>());
    // After sorting in descending order, the 40th value is the weakest of the 40 best, so passing
    // means 40 pixels each reach 3 : 1.
    EXPECT_GE (contrasts[numMostVisible - 1], 3.0) << "highest " << contrasts.front();
}

// Both cases give a disabled device button: NoDevice without the output and FormatNotSupported
// with it. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P (States, DisabledDeviceState,
                          ::testing::Values (DisabledStateCase { "NoDevice", DeviceState::NoDevice, false },
                                             DisabledStateCase { "FormatNotSupported", DeviceState::FormatNotSupported, true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (DeviceStatus, ImageOptionsKeepButtonSizeAndScaleImages)
{
    auto& e = openEditor();

    for (auto* button : { &e.getDeviceButton(), &e.getSettingsButton() })
    {
        // Both image buttons stay 41 x 41 whatever size their pictures have.
        EXPECT_EQ (button->getWidth(), 41);
        EXPECT_EQ (button->getHeight(), 41);
        EXPECT_TRUE (button->getNormalImage().isValid());
    }

    using namespace LinveroBinaryData;
    EXPECT_TRUE (showsImages (e.getSettingsButton(), { embedded (settings_normal_png, settings_normal_pngSize),
                                                       embedded (settings_over_png, settings_over_pngSize),
                                                       embedded (settings_down_png, settings_down_pngSize) }));
}

TEST_F (DeviceStatus, ChangeBroadcastRefreshesTheActiveEditor)
{
    prepareStereo();
    // Built as the processor's active editor, which the device link's change message reaches
    // through the message loop.
    auto& e = openActiveEditor();
    // Prepared with nothing installed, the link is in NoDevice.
    EXPECT_TRUE (showsImages (e.getDeviceButton(), imagesFor (DeviceState::NoDevice)));
    EXPECT_TRUE (enablingIs (e, { false, false, false, false, false }));

    simulation().installDriver (usbDriver);
    simulation().addMidiOutput (midiPort);
    handler().forceProbe();
    // forceProbe settles the link's state on this thread, but the editor learns of it only from a
    // message.
    ASSERT_EQ (handler().getState(), DeviceState::DeviceFound);

    // The refresh comes with the device link's change message.
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.getDeviceButton().isEnabled(); }));
    EXPECT_TRUE (showsImages (e.getDeviceButton(), imagesFor (DeviceState::DeviceFound)));
    EXPECT_EQ (e.getDeviceButton().getTooltip(), "Enable Routing to Norlix USB Audio");
    EXPECT_TRUE (enablingIs (e, { true, false, true, true, true }));
}

TEST_F (DeviceStatus, RefreshOverridesTheMeasuringSwitchOfStartAndStop)
{
    driveTo (DeviceState::DeviceFound, true);
    auto& e = openEditor();
    e.setMeasuring (true);
    // The refresh recomputes each control's enabling from the device state and the follow
    // attribute, so Start comes back enabled though measuring was switched on.
    e.updateDeviceStatus();
    EXPECT_TRUE (e.getMmcButton (0).isEnabled());
}

TEST_F (DeviceStatus, MeasuringSwitchesStartAndStop)
{
    driveTo (DeviceState::DeviceFound, true);
    auto& e = openEditor();

    // While measuring only Stop is enabled, otherwise only Start; this holds until the next
    // refresh.
    e.setMeasuring (true);
    EXPECT_FALSE (e.getMmcButton (0).isEnabled()); // Start
    EXPECT_TRUE (e.getMmcButton (1).isEnabled()); // Stop

    e.setMeasuring (false);
    EXPECT_TRUE (e.getMmcButton (0).isEnabled());
    EXPECT_FALSE (e.getMmcButton (1).isEnabled());
}

//==============================================================================
using ButtonReactions = EditorFixture;

TEST_F (ButtonReactions, MmcButtonsSendTheirCommandsOnTheDevicePort)
{
    driveTo (DeviceState::DeviceFound, true);
    auto& e = openEditor();
    ASSERT_TRUE (sentMidi().empty());

    // Start, Stop, Reset Loudness, Time, Ref +, Ref -
    const juce::uint8 commands[] = { 0x06, 0x07, 0x05, 0x04, 0x02, 0x01 };

    // Each click goes out through the message loop. The test waits until the port has recorded i +
    // 1 messages, then compares the newest with button i's command.
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (e.getMmcButton (i).getTextKey());
        ASSERT_TRUE (e.getMmcButton (i).isEnabled());
        e.getMmcButton (i).triggerClick();
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return (int) sentMidi().size() == i + 1; }));
        EXPECT_EQ (sentMidi().back(), mmc (commands[i]));
    }

    // Sending MMC commands changes neither the follow attribute nor routing.
    EXPECT_EQ (processor->dawFollowTransport.getValue(), false);
    EXPECT_EQ (processor->routingEngaged.getValue(), false);
}

TEST_F (ButtonReactions, MmcWithoutOutputSendsNothing)
{
    driveTo (DeviceState::DeviceFound, false);
    // The port is added after the probe inside driveTo, which found no output, so the handler
    // still has none open.
    simulation().addMidiOutput (midiPort);
    auto& e = openEditor();

    // buttonClicked is called directly, skipping the button's own enabled check, and still nothing
    // goes out.
    e.buttonClicked (&e.getMmcButton (0));
    EXPECT_TRUE (sentMidi().empty());
}

TEST_F (ButtonReactions, DeviceButtonInDeviceFoundAsksForRouting)
{
    driveTo (DeviceState::DeviceFound, true);
    auto& e = openActiveEditor();
    // driveTo starts no thread for DeviceFound; the thread must run for the request to be carried
    // out.
    handler().startThread();
    ASSERT_FALSE (processor->routingEngaged.getValue());

    e.buttonClicked (&e.getDeviceButton());

    // The busy image and tooltip show at once, before the link has acted.
    EXPECT_TRUE (showsImages (e.getDeviceButton(), { busyImage(), busyImage(), busyImage() }));
    EXPECT_EQ (e.getDeviceButton().getTooltip(), "Busy connecting device ...");
    EXPECT_EQ (handler().getRequestedState(), DeviceState::Routing);
    // The click both asks the link for Routing and sets the routingEngaged attribute.
    EXPECT_TRUE (processor->routingEngaged.getValue());

    // The outcome shows at the refresh after the device link's change message.
    ASSERT_TRUE (waitForState (DeviceState::Routing));
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.getDeviceButton().getNormalImage() == imagesFor (DeviceState::Routing).normal; }));
    EXPECT_EQ (e.getDeviceButton().getTooltip(), "Disable Routing to Norlix USB Audio");
}

TEST_F (ButtonReactions, DeviceButtonInRoutingSwitchesRoutingOff)
{
    driveTo (DeviceState::Routing, true);
    processor->routingEngaged.setValue (true);
    auto& e = openActiveEditor();

    e.buttonClicked (&e.getDeviceButton());

    // Switching off shows no busy image; the button keeps the Routing images until the refresh
    // after the link's change message.
    EXPECT_TRUE (showsImages (e.getDeviceButton(), imagesFor (DeviceState::Routing)));
    EXPECT_EQ (handler().getRequestedState(), DeviceState::DeviceFound);
    EXPECT_FALSE (processor->routingEngaged.getValue());

    ASSERT_TRUE (waitForState (DeviceState::DeviceFound));
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.getDeviceButton().getNormalImage() == imagesFor (DeviceState::DeviceFound).normal; }));
}

TEST_F (ButtonReactions, DeviceButtonInOtherStatesDoesNothing)
{
    for (auto state : { DeviceState::NoDevice, DeviceState::FormatNotSupported })
    {
        SCOPED_TRACE (stateName (state));
        restart();
        driveTo (state, true);
        ASSERT_FALSE (HasFatalFailure());
        auto& e = openEditor();
        // Request and tooltip are taken before the click to show that it changes neither.
        const auto request = handler().getRequestedState();
        const auto tooltip = e.getDeviceButton().getTooltip();

        e.buttonClicked (&e.getDeviceButton());

        EXPECT_EQ (handler().getRequestedState(), request);
        EXPECT_FALSE (processor->routingEngaged.getValue());
        EXPECT_TRUE (showsImages (e.getDeviceButton(), imagesFor (state)));
        EXPECT_EQ (e.getDeviceButton().getTooltip(), tooltip);
    }
}

TEST_F (ButtonReactions, DeviceButtonJudgesTheStateAtTheClick)
{
    driveTo (DeviceState::Routing, true);
    processor->routingEngaged.setValue (true);
    auto& e = openEditor();
    ASSERT_TRUE (e.getDeviceButton().isEnabled());

    // The device is unplugged and stops; the editor has not refreshed yet (no message is handled).
    simulation().uninstallDriver (usbDriver);

    // Sleeping instead of pumping lets the link's thread notice the loss while no message reaches
    // the editor; the wait is at most 2000 x 5 ms, about 10 seconds.
    for (int i = 0; i < 2000 && handler().getState() != DeviceState::NoDevice; ++i)
        juce::Thread::sleep (5);

    ASSERT_EQ (handler().getState(), DeviceState::NoDevice);
    ASSERT_TRUE (showsImages (e.getDeviceButton(), imagesFor (DeviceState::Routing)));
    const auto request = handler().getRequestedState();

    // The button still shows Routing, yet the click is judged by the link's current state,
    // NoDevice, so it asks for nothing and leaves routingEngaged set.
    e.buttonClicked (&e.getDeviceButton());

    EXPECT_EQ (handler().getRequestedState(), request);
    EXPECT_TRUE (processor->routingEngaged.getValue());
}

TEST_F (ButtonReactions, SettingsButtonShowsAndHidesTheWindow)
{
    auto& e = openEditor();
    auto& window = e.getMenuWindow();
    ASSERT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isOnDesktop());

    // triggerClick delivers the click through the message loop, hence the wait.
    e.getSettingsButton().triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return window.isVisible(); }));
    EXPECT_TRUE (window.isOnDesktop());
    auto* const peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    e.getSettingsButton().triggerClick();
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! window.isVisible(); }));
    // Hiding keeps the menu as the window's content.
    EXPECT_EQ (window.getContentComponent(), &e.getMenu());

    // Hidden, it stays on the desktop; shown again, it is the same native window.
    EXPECT_TRUE (window.isOnDesktop());
    e.getSettingsButton().triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return window.isVisible(); }));
    // The same peer shows the window was only hidden, not taken off the desktop and added again.
    EXPECT_EQ (window.getPeer(), peer);
}

TEST_F (ButtonReactions, FollowToggleSwitchesAttributeAndStartStop)
{
    driveTo (DeviceState::DeviceFound, true);
    auto& e = openEditor();
    ASSERT_TRUE (enablingIs (e, { true, false, true, true, true }));

    e.getFollowDawToggle().triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return processor->dawFollowTransport.getValue(); }));
    EXPECT_TRUE (e.getFollowDawToggle().getToggleState());
    // With follow on, Start and Stop are disabled and the reset toggle becomes usable.
    EXPECT_TRUE (enablingIs (e, { true, true, false, false, true }));

    e.getFollowDawToggle().triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! processor->dawFollowTransport.getValue(); }));
    EXPECT_TRUE (enablingIs (e, { true, false, true, true, true }));
    // Turning follow off leaves the reset attribute as it was.
    EXPECT_FALSE (processor->dawResetOnStop.getValue());
}

TEST_F (ButtonReactions, ResetToggleSwitchesItsAttribute)
{
    // Follow must be on for the reset toggle to be enabled.
    processor->dawFollowTransport.setValue (true);
    driveTo (DeviceState::DeviceFound, true);
    auto& e = openEditor();
    ASSERT_TRUE (e.getResetOnPlayToggle().isEnabled());

    e.getResetOnPlayToggle().triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return processor->dawResetOnStop.getValue(); }));

    e.getResetOnPlayToggle().triggerClick();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! processor->dawResetOnStop.getValue(); }));
    // Switching reset never touches the follow attribute.
    EXPECT_TRUE (processor->dawFollowTransport.getValue());
}

//==============================================================================
using InactiveEditor = EditorFixture;

TEST_F (InactiveEditor, MessageSetsFlagAndTextAndFreezesControls)
{
    auto& e = openEditor();
    const auto startBounds = e.getMmcButton (0).getBounds();

    // Delivered directly, as the message loop would deliver the processor's message.
    e.handleMessage (EditorInactiveMessage (true, "Sample rate not supported"));
    EXPECT_FALSE (e.isActive());
    EXPECT_EQ (e.getInactiveText(), "Sample rate not supported");

    // The layout places only the frame; the controls stay where they are and usable.
    // The limits are lifted to see that at another size, which no host can set.
    e.setResizeLimits (1, 1, 1000, 1000);
    // At 300 x 400 while inactive, resized places only the frame.
    e.setSize (300, 400);
    EXPECT_EQ (e.getFrame().getBounds(), juce::Rectangle<int> (0, 0, 300, 400));
    EXPECT_EQ (e.getMmcButton (0).getBounds(), startBounds);
    EXPECT_TRUE (e.getMmcButton (0).isVisible());

    e.handleMessage (EditorInactiveMessage (false, {}));
    EXPECT_TRUE (e.isActive());
    EXPECT_EQ (e.getInactiveText(), "");
    // Made active again, the layout runs at the current 300 x 400: rows 262 wide and (400 - 120) /
    // 7 = 40 high, so Start in row 2 is at 19 + 2 x 42 = 103.
    EXPECT_EQ (e.getMmcButton (0).getBounds(), juce::Rectangle<int> (19, 103, 262, 40));
}

TEST_F (InactiveEditor, OtherMessagesAreIgnored)
{
    struct OtherMessage : public juce::Message {};

    auto& e = openEditor();
    e.handleMessage (OtherMessage());
    EXPECT_TRUE (e.isActive());
}

TEST_F (InactiveEditor, ProcessorReportsRejectedRateToTheOpenEditor)
{
    auto& e = openActiveEditor();
    // 22050 Hz is a rate the processor rejects; its inactive message reaches the open editor
    // through the message loop.
    processor->prepareToPlay (22050.0, 512);

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! e.isActive(); }));
    EXPECT_EQ (e.getInactiveText(), processor->getInactiveText());
    // The text names the rejected rate in kHz.
    EXPECT_TRUE (e.getInactiveText().contains ("22.05"));

    // Preparing at 48 kHz again makes the processor active and clears the editor's text.
    prepareStereo();
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return e.isActive(); }));
    EXPECT_EQ (e.getInactiveText(), "");
}

TEST_F (InactiveEditor, EditorOpenedAfterARejectedRateShowsTheReason)
{
    // 32000 Hz is rejected too; the editor built afterwards learns the state when it is
    // constructed.
    processor->prepareToPlay (32000.0, 512);
    ASSERT_FALSE (processor->isActive());

    auto& e = openEditor();
    EXPECT_FALSE (e.isActive());
    EXPECT_EQ (e.getInactiveText(), processor->getInactiveText());

    // Laid out before it learnt the state: the controls are in their places.
    EXPECT_EQ (e.getMmcButton (0).getBounds(), juce::Rectangle<int> (19, 87, 182, 32));
    EXPECT_EQ (e.getDeviceButton().getBounds(), juce::Rectangle<int> (31, 269, 41, 41));
}

TEST_F (InactiveEditor, UnpreparedProcessorGivesAnActiveEditor)
{
    // A processor never prepared is not active, yet it counts as no rejected rate for the editor.
    ASSERT_FALSE (processor->isActive());
    auto& e = openEditor();
    EXPECT_TRUE (e.isActive());
}

TEST_F (InactiveEditor, ClicksDoNotMakeTheEditorActive)
{
    driveTo (DeviceState::DeviceFound, true);
    auto& e = openEditor();
    e.handleMessage (EditorInactiveMessage (true, "Sample rate not supported"));

    e.buttonClicked (&e.getMmcButton (2));
    e.buttonClicked (&e.getSettingsButton());
    e.buttonClicked (&e.getFollowDawToggle());

    EXPECT_FALSE (e.isActive());
    // Only the Reset Loudness click sends a message, and none of the three clicks makes the editor
    // active.
    EXPECT_EQ (sentMidi().size(), 1u);
}

//==============================================================================
using EditorPainting = EditorFixture;

TEST_F (EditorPainting, ActiveBranchPaintsBackgroundBarAndLine)
{
    auto& e = openEditor();
    juce::Image image (juce::Image::ARGB, 220, 350, true);
    {
        juce::Graphics g (image);
        // paint alone, without children, on a transparent image, so only the editor's own
        // background shows.
        e.paint (g);
    }

    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (219, 349), juce::Colour (0xff000000));
    // One pixel left of the bar, which starts at x = 19.
    EXPECT_EQ (image.getPixelAt (18, 280), juce::Colour (0xff000000));
    // The bar lies below the gradient's end and shows its second colour; no hover squares.
    EXPECT_TRUE (colourNear (image.getPixelAt (19, 263), juce::Colour (0xff353535), 1));
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 290), juce::Colour (0xff353535), 1));
    EXPECT_TRUE (colourNear (image.getPixelAt (200, 312), juce::Colour (0xff353535), 1));
    // The bar spans x 19 to 200 and ends at y = 312; one pixel past either edge is background.
    EXPECT_EQ (image.getPixelAt (201, 290), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (100, 313), juce::Colour (0xff000000));

    // The bottom line, unscaled, ending at the bar's top edge.
    const auto line = embedded (LinveroBinaryData::bottom_line_png, LinveroBinaryData::bottom_line_pngSize);
    // The line is 62 x 2 and centred: (220 - 62) / 2 = 79.
    ASSERT_EQ (line.getWidth(), 62);
    ASSERT_EQ (line.getHeight(), 2);
    // The expected line is the picture drawn over the black background, because its own alpha
    // blends with what lies beneath.
    juce::Image expected (juce::Image::ARGB, 62, 2, true);
    {
        juce::Graphics g (expected);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (line, 0, 0);
    }

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 62; ++x)
            ASSERT_TRUE (colourNear (image.getPixelAt (79 + x, 261 + y), expected.getPixelAt (x, y), 1)) << x << ", " << y;
}

TEST_F (EditorPainting, InactiveWithoutTextPaintsNothing)
{
    auto& e = openEditor();
    e.handleMessage (EditorInactiveMessage (true, {}));

    juce::Image image (juce::Image::ARGB, 220, 350, true);
    {
        juce::Graphics g (image);
        e.paint (g);
        // Both passes, the editor's own and the one over the children; with no text neither paints
        // anything.
        e.paintOverChildren (g);
    }

    EXPECT_TRUE (brightArea (image, 0).isEmpty());

    // A 7-pixel grid is dense enough to catch any fill.
    for (int y = 0; y < 350; y += 7)
        for (int x = 0; x < 220; x += 7)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

TEST_F (EditorPainting, InactiveTextShowsInFrontOfFrameAndControls)
{
    driveTo (DeviceState::DeviceFound, true);
    auto& e = openEditor();

    // Both renders are inactive, one without text and one with, so every changed pixel belongs to
    // the text and its layer.
    e.handleMessage (EditorInactiveMessage (true, {}));
    const auto withoutText = render (e);
    e.handleMessage (EditorInactiveMessage (true, "The samplerate 22.05 kHz is not supported."));
    const auto withText = render (e);

    // Everything the text changes lies in (30, 0, 160, 335), widened by the one-pixel outline.
    juce::Rectangle<int> changed;
    int whitePixels = 0;

    for (int y = 0; y < 350; ++y)
    {
        for (int x = 0; x < 220; ++x)
        {
            const auto pixel = withText.getPixelAt (x, y);

            if (pixel == withoutText.getPixelAt (x, y))
                continue;

            changed = changed.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : changed.getUnion ({ x, y, 1, 1 });

            if (pixel.getRed() > 250 && pixel.getGreen() > 250 && pixel.getBlue() > 250)
                ++whitePixels;
        }
    }

    ASSERT_FALSE (changed.isEmpty());
    // (30, 0, 160, 335) widened by one pixel left, right and below gives x from 29, width 162 and
    // height 336.
    EXPECT_TRUE (juce::Rectangle<int> (29, 0, 162, 336).contains (changed)) << changed.toString();
    // The change is centred near the middle of the 220-wide editor and near its middle height.
    EXPECT_NEAR (changed.getCentreX(), 110, 8);
    EXPECT_NEAR (changed.getCentreY(), 167, 20);
    EXPECT_GT (whitePixels, 50);
}

TEST_F (EditorPainting, InactiveTextIsReadBeforeTheControlsBehindIt)
{
    driveTo (DeviceState::DeviceFound, true);
    auto& e = openEditor();
    const juce::String text ("The samplerate 22.05 kHz is not supported.");

    e.handleMessage (EditorInactiveMessage (true, {}));
    const auto controlsOnly = render (e);
    e.handleMessage (EditorInactiveMessage (true, text));
    const auto shown = render (e);

    // The overlay painted alone holds the text layer without the controls.
    juce::Image overlay (juce::Image::ARGB, 220, 350, true);
    {
        juce::Graphics g (overlay);
        e.paintOverChildren (g);
    }

    // The text's own pixels are the white ones of its layer; everything else behind its
    // lines must stay far from white, although captions there are white without the layer.
    const auto textArea = brightArea (overlay, 0);
    // The bright area of the overlay bounds the text's lines.
    ASSERT_FALSE (textArea.isEmpty());
    double worstShown = 21.0, worstWithoutLayer = 21.0;

    for (int y = textArea.getY(); y < textArea.getBottom(); ++y)
    {
        for (int x = textArea.getX(); x < textArea.getRight(); ++x)
        {
            // Pixels with any red in the overlay are the text itself and are skipped; the rest are
            // the layer between its strokes.
            if (overlay.getPixelAt (x, y).getRed() > 0)
                continue;

            worstShown = juce::jmin (worstShown, contrastRatio (juce::Colours::white, shown.getPixelAt (x, y)));
            worstWithoutLayer = juce::jmin (worstWithoutLayer, contrastRatio (juce::Colours::white, controlsOnly.getPixelAt (x, y)));
        }
    }

    // Without the layer some of these pixels are near-white captions (ratio under 2); with it each
    // is at least 7 : 1 against white text.
    EXPECT_LT (worstWithoutLayer, 2.0);
    EXPECT_GE (worstShown, 7.0);

    // The controls under the text still take the clicks (the editor shown, as a host shows it).
    e.setVisible (true);
    const auto resetLoudness = e.getMmcButton (2).getBounds();
    ASSERT_TRUE (textArea.intersects (resetLoudness));
    const auto underText = textArea.getIntersection (resetLoudness).getCentre();
    // The text layer takes no clicks: the point under the text finds the Reset Loudness button.
    EXPECT_EQ (e.getComponentAt (underText), &e.getMmcButton (2));
}

TEST_F (EditorPainting, InactiveTextUsesTheWholeRectangleForLongTexts)
{
    auto& e = openEditor();
    // Sixty words, 300 characters, far more than one line holds.
    e.handleMessage (EditorInactiveMessage (true, juce::String::repeatedString ("word ", 60)));

    juce::Image image (juce::Image::ARGB, 220, 350, true);
    {
        juce::Graphics g (image);
        e.paintOverChildren (g);
    }

    const auto text = brightArea (image, 200);
    EXPECT_TRUE (juce::Rectangle<int> (30, 0, 160, 335).contains (text)) << text.toString();
    // More than 150 of the 335 pixels of height are used, so the text wraps down the rectangle
    // instead of staying in a few lines.
    EXPECT_GT (text.getHeight(), 150);
}

//==============================================================================
namespace
{
/** Counts the repaints of the whole component it is attached to. */
struct RepaintCounter : public juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // A repaint of the whole component reaches invalidateAll, which is counted; partial repaints
    // go to invalidate and are not.
    bool invalidateAll() override { ++wholeRepaints; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

    int wholeRepaints = 0;
};

juce::MouseEvent mouseEventFor (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    // A mouse event at (0, 0) with the given component as both event and originating component;
    // only that component differs between calls.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, {}, now, 0, false);
}
} // namespace

using EditorHover = EditorFixture;

TEST_F (EditorHover, OnlyTheImageButtonsRepaintTheEditor)
{
    auto& e = openEditor();
    e.setVisible (true);
    // The editor takes ownership of the cached image, and setting nullptr at the end deletes it.
    auto* counter = new RepaintCounter();
    e.setCachedComponentImage (counter);

    auto repaintsAfter = [&] (bool enter, juce::Component& source)
    {
        // Counts only the repaints caused by this one enter or exit call.
        const auto before = counter->wholeRepaints;

        if (enter)
            e.mouseEnter (mouseEventFor (source));
        else
            e.mouseExit (mouseEventFor (source));

        return counter->wholeRepaints - before;
    };

    // Entering or leaving either image button repaints the whole editor once.
    EXPECT_EQ (repaintsAfter (true, e.getDeviceButton()), 1);
    EXPECT_EQ (repaintsAfter (false, e.getDeviceButton()), 1);
    EXPECT_EQ (repaintsAfter (true, e.getSettingsButton()), 1);
    EXPECT_EQ (repaintsAfter (false, e.getSettingsButton()), 1);

    for (juce::Component* other : { (juce::Component*) &e.getMmcButton (0), (juce::Component*) &e.getMmcButton (5),
                                    (juce::Component*) &e.getFollowDawToggle(), (juce::Component*) &e })
    {
        // Text buttons, toggles and the editor itself cause no whole repaint on hover.
        EXPECT_EQ (repaintsAfter (true, *other), 0);
        EXPECT_EQ (repaintsAfter (false, *other), 0);
    }

    // The refresh repaints the whole editor as well.
    const auto before = counter->wholeRepaints;
    e.updateDeviceStatus();
    EXPECT_EQ (counter->wholeRepaints - before, 1);

    e.setCachedComponentImage (nullptr);
}

TEST_F (EditorHover, InactiveMessageDoesNotRepaintByItself)
{
    auto& e = openEditor();
    e.setVisible (true);
    auto* counter = new RepaintCounter();
    e.setCachedComponentImage (counter);
    const auto before = counter->wholeRepaints;

    // Handling the message changes the state without repainting.
    e.handleMessage (EditorInactiveMessage (true, "Sample rate not supported"));
    EXPECT_EQ (counter->wholeRepaints, before);

    // The next refresh shows it.
    e.timerCallback();
    // The timer callback is the next refresh, and it repaints once.
    EXPECT_EQ (counter->wholeRepaints, before + 1);

    e.setCachedComponentImage (nullptr);
}

//==============================================================================
using EditorSettingsFile = EditorFixture;

TEST_F (EditorSettingsFile, MissingFileIsCreatedWhenTheEditorCloses)
{
    // autoUpdateCheckEnabled is a global; the fixture restores it after each test.
    autoUpdateCheckEnabled = true;
    ASSERT_FALSE (settingsFile.exists());

    openEditor();
    EXPECT_EQ (editor->getSettingsFile(), settingsFile);
    // Building the editor reads but does not write, so the file appears only when the editor
    // closes.
    EXPECT_FALSE (settingsFile.exists());
    closeEditor();

    auto xml = juce::XmlDocument::parse (settingsFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "NorlixLinvero");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "AutoUpdateCheck");
    // The flag's true is written as "1".
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("enabled"), "1");
}

TEST_F (EditorSettingsFile, ReadWhenBuiltAndWrittenWhenDestroyed)
{
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
    // Another root tag with an extra element: the editor reads AutoUpdateCheck from it and keeps
    // the rest when writing.
    ASSERT_TRUE (settingsFile.replaceWithText ("<Other><Keep a=\"b\"/><AutoUpdateCheck enabled=\"0\"/></Other>"));
    autoUpdateCheckEnabled = true;

    openEditor();
    // The file's 0 replaces the true set before.
    EXPECT_FALSE (autoUpdateCheckEnabled);

    // The System panel's box changes the flag while the editor is open.
    autoUpdateCheckEnabled = true;
    // Closing writes the flag's current value, 1.
    closeEditor();

    auto xml = juce::XmlDocument::parse (settingsFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Other");
    ASSERT_NE (xml->getChildByName ("Keep"), nullptr);
    EXPECT_EQ (xml->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled"), "1");

    // The next editor reads what the last one wrote.
    autoUpdateCheckEnabled = false;
    openEditor();
    EXPECT_TRUE (autoUpdateCheckEnabled);
}

// A file the editor leaves alone keeps the user's choice out of reach: the editor's System
// panel says so and offers no choice; once the file can be used, a click there is saved in it.
TEST_F (EditorSettingsFile, FileLeftAloneIsShownInTheSystemPanelAndAClickIsSavedInTheFile)
{
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
    // The unquoted attribute value is not well-formed XML, so the file cannot be parsed and the
    // editor leaves it untouched.
    const juce::String userFile ("<!-- mine --><NorlixLinvero><AutoUpdateCheck enabled=0/></NorlixLinvero>");
    ASSERT_TRUE (settingsFile.replaceWithText (userFile));
    autoUpdateCheckEnabled = true;

    const auto systemPanel = [this]
    {
        // The System panel is the first panel of the menu's first tab; null at either step gives a
        // null panel.
        auto* tab = editor->getMenu().getTab (0);
        return tab != nullptr ? dynamic_cast<SystemMenuPanel*> (tab->getPanel (0)) : nullptr;
    };

    openEditor();
    auto* panel = systemPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->getSettingsFileLabel().isVisible());
    EXPECT_TRUE (panel->getSettingsFileLabel().getText().contains (settingsFile.getFullPathName()));
    EXPECT_FALSE (panel->getAutoCheckBox().isEnabled());
    closeEditor();
    // Closing leaves the file exactly as written, comment included.
    EXPECT_EQ (settingsFile.loadFileAsString(), userFile);

    ASSERT_TRUE (settingsFile.replaceWithText ("<NorlixLinvero><AutoUpdateCheck enabled=\"1\"/></NorlixLinvero>"));
    openEditor();
    panel = systemPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->getSettingsFileLabel().isVisible());
    ASSERT_TRUE (panel->getAutoCheckBox().isEnabled());

    // The box is switched without notification and the click handler is called directly, so the
    // save happens in that call.
    panel->getAutoCheckBox().setToggleState (false, juce::dontSendNotification);
    panel->buttonClicked (&panel->getAutoCheckBox());
    EXPECT_FALSE (autoUpdateCheckEnabled);
    EXPECT_EQ (juce::XmlDocument::parse (settingsFile)->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled"), "0")
        << "saved before the editor closes";
    closeEditor();
}

TEST_F (EditorSettingsFile, DefaultLocationIsBelowTheUserApplicationDataFolder)
{
    auto& e = openActiveEditor();
    // The default path is userApplicationDataDirectory/Norlix/Linvero/globalconfig.xml.
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Norlix").getChildFile ("Linvero").getChildFile ("globalconfig.xml");
    EXPECT_EQ (e.getSettingsFile(), expected);
    EXPECT_EQ (e.getSettingsFile(), getGlobalConfigFile());

    // This program runs with a temporary home folder.
    ASSERT_NE (temporaryHome, nullptr);
    // The temporary HOME from the environment above puts the default path inside its folder.
    EXPECT_TRUE (e.getSettingsFile().isAChildOf (temporaryHome->folder));

    closeEditor();
    // Closing the active editor writes the default file as well.
    EXPECT_TRUE (expected.existsAsFile());
}
