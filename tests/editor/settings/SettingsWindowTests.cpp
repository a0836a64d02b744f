/*
 * Tests the settings window: where MenuWindowBase places itself beside its owner, the native
 * window it gets, LinveroMenu's drag limits, tabs, frame and OK button, and gallery renderings.
 * Placement and dragging are checked as pure functions over tables of display and user areas. The
 * other tests put an OwnerWindow on the desktop in the editor's place and a SettingsWindow that
 * holds the window with the menu as its content. Before any bounds are read, the window is shown
 * and messages are pumped.
 */
#include "editor/EditorTestSupport.h"
#include "SettingsTestSupport.h"
#include "editor/settings/LinveroMenu.h"
#include "editor/settings/MenuWindowBase.h"
#include "editor/lookandfeel/NorlixLookAndFeel.h"
#include "update/WindowIconReader.h"
#include "support/GallerySupport.h"

using namespace editor_testing;
using namespace settings_testing;

namespace
{
using Rect = juce::Rectangle<int>;

// A 1920 by 1080 display whose user area stops 40 pixels short at the bottom, and a one-pixel
// border, shared by the placement and drag tables.
const Rect firstDisplay (0, 0, 1920, 1080);
const Rect firstUserArea (0, 0, 1920, 1040);
const juce::BorderSize<int> border (1);

/** A component on the desktop standing in for the editor. */
struct OwnerWindow : public juce::Component
{
    // Puts itself on the desktop and shows itself, so getScreenBounds and the display lookup work
    // on it as they would on the editor.
    explicit OwnerWindow (Rect screenBounds)
    {
        setOpaque (true);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setBounds (screenBounds);
        setVisible (true);
    }

    ~OwnerWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

/** The settings window with its content, as the editor builds it. */
struct SettingsWindow
{
    // Members are built in declaration order, so host's processor exists before the menu that
    // takes it; the window does not own the menu, and with false it keeps its own size instead of
    // resizing to the menu.
    explicit SettingsWindow (juce::Component& owner) : window ("Settings", &owner), menu (host.processor, noSettingsFile)
    {
        window.setVisible (false);
        window.setContentNonOwned (&menu, false);
    }

    // Clears the content first because members are destroyed in reverse order, so the menu would
    // be gone while the window still held it.
    ~SettingsWindow() { window.clearContentComponent(); }

    ProcessorWithInputs host { 2 };
    MenuWindowBase window;
    LinveroMenu menu;
};

// The union of every display's user area, leaving out the parts the system reserves, such as
// taskbars.
Rect userArea() { return juce::Desktop::getInstance().getDisplays().getTotalBounds (true); }

// Requires a display to exist at the component's top-left screen point, since the lookup's result
// is dereferenced.
const juce::Displays::Display& displayOf (juce::Component& c)
{
    return *juce::Desktop::getInstance().getDisplays().getDisplayForPoint (c.getScreenPosition());
}

/** The size of the icon that the native window carries, once it has reached the X server. */
juce::Point<int> iconSizeOf (juce::ComponentPeer& peer)
{
    // Pumps messages for up to 2000 ms until the reader reports a non-zero size; if none arrives
    // the zero point is returned and the caller's comparison fails.
    WindowIconReader reader;
    juce::Point<int> size;
    testing_support::pumpMessagesUntil ([&] { return (size = reader.getIconSize (peer.getNativeHandle())) != juce::Point<int>(); }, 2000);
    return size;
}
} // namespace

//==============================================================================
TEST (MenuWindowPlacement, BesideTheOwnerOnItsDisplay)
{
    struct Case
    {
        const char* name;
        Rect owner;
        Rect display, user;
        juce::Point<int> expected;
    };

    // The cases fix the display and user area instead of reading the real screen; in the first, x
    // is 15 right of the owner (100 + 220 + 15 = 335) and y centres 522 on the owner (300 + 175 -
    // 261 = 214).
    const juce::Point<int> size (402, 522);
    const Rect secondDisplay (1920, 0, 1920, 1080), bothUserAreas (0, 0, 3840, 1040);
    const Rect leftDisplay (-1920, 0, 1920, 1080), leftAndMain (-1920, 0, 3840, 1040);
    const Rect wideSecond (1920, 0, 2560, 1440), mixedUserAreas (0, 0, 4480, 1400);

    // On the left the gap is 25, so 1700 - 402 - 25 = 1273; with too little room there, 300 - 427
    // is held at the display's left, 0; for an owner spanning 400 to 1510, 1525 + 402 passes 1920,
    // so x becomes 1920 - 2 - 402 = 1516; below the user area, y = 814 would end at 1336, so it
    // becomes 1040 - 2 - 522 = 516.
    const Case cases[] = {
        { "more room on the right", { 100, 300, 220, 350 }, firstDisplay, firstUserArea, { 100 + 220 + 15, 300 + 175 - 261 } },
        { "more room on the left", { 1700, 300, 220, 350 }, firstDisplay, firstUserArea, { 1700 - 402 - 25, 214 } },
        { "left, but too little room there", { 300, 300, 1500, 350 }, firstDisplay, firstUserArea, { 0, 214 } },
        { "right, reaching past the display", { 400, 300, 1110, 350 }, firstDisplay, firstUserArea, { 1920 - 2 - 402, 214 } },
        { "second display", { 2000, 300, 220, 350 }, secondDisplay, bothUserAreas, { 2000 + 235, 214 } },
        { "second display, little room left", { 2200, 300, 1500, 350 }, secondDisplay, bothUserAreas, { 1920, 214 } },
        { "display left of the main one", { -1800, 300, 220, 350 }, leftDisplay, leftAndMain, { -1800 + 235, 214 } },
        { "wider second display", { 1950, 300, 220, 350 }, wideSecond, mixedUserAreas, { 1950 + 235, 214 } },
        { "below the user area", { 100, 900, 220, 350 }, firstDisplay, firstUserArea, { 335, 1040 - 2 - 522 } },
        { "above the user area", { 100, -300, 220, 350 }, firstDisplay, firstUserArea, { 335, 0 } },
        { "user area below the display's top", { 100, 10, 220, 100 }, firstDisplay, { 0, 40, 1920, 1040 }, { 335, 40 } },
        // Lifted above the user area's bottom, then down again to the display's top.
        { "taller than the user area", { 100, 300, 220, 350 }, firstDisplay, { 0, 0, 1920, 400 }, { 335, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (MenuWindowBase::getPositionNearOwner (c.owner, size, c.display, c.user, border), c.expected);
    }
}

TEST (MenuWindowPlacement, DraggingStaysWithinTheScreen)
{
    struct Case
    {
        const char* name;
        juce::Point<int> start, offset;
        Rect area;
        juce::Point<int> expected;
    };

    // The menu's size inside the window's one-pixel border, 400 - 2 by 520 - 2.
    const juce::Point<int> menu (398, 518);

    // Past the left edge, 10 - 50 stops at -4; past the right edge, 1500 + 100 stops at 1920 - 398
    // - 4 = 1518; with a menu larger than the area, the expected -102 for x shows the right and
    // bottom limits applied last.
    const Case cases[] = {
        { "inside", { 100, 100 }, { 50, 20 }, firstUserArea, { 150, 120 } },
        { "past the left edge", { 10, 100 }, { -50, 0 }, firstUserArea, { -4, 100 } },
        { "past the top edge", { 100, 10 }, { 0, -50 }, firstUserArea, { 100, -4 } },
        { "past the right edge", { 1500, 100 }, { 100, 0 }, firstUserArea, { 1920 - 398 - 4, 100 } },
        { "past the bottom edge", { 100, 500 }, { 0, 100 }, firstUserArea, { 100, 1040 - 518 - 4 } },
        { "right edge exactly", { 1500, 100 }, { 22, 0 }, firstUserArea, { 1522, 100 } },
        { "onto a second display", { 1800, 100 }, { 500, 0 }, { 0, 0, 3840, 1040 }, { 2300, 100 } },
        { "past a display on the left", { -1900, 100 }, { -100, 0 }, { -1920, 0, 3840, 1040 }, { -1924, 100 } },
        { "menu larger than the area", { 0, 0 }, { -10, -10 }, { 0, 0, 300, 300 }, { 300 - 398 - 4, 300 - 518 - 4 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (LinveroMenu::getDraggedPosition (c.start, c.offset, menu, c.area), c.expected);
    }
}

//==============================================================================
TEST (MenuWindowBase, FramelessResizableWindowOfMinimumSize)
{
    // Only constructs the window: it has no peer until first shown, yet its size and constrainer
    // limits are already in place.
    OwnerWindow owner ({ 100, 100, 220, 350 });
    MenuWindowBase window ("Settings", &owner);

    EXPECT_EQ (window.getName(), "Settings");
    EXPECT_EQ (window.getOwner(), &owner);
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isOnDesktop());
    EXPECT_EQ (window.getPeer(), nullptr);
    EXPECT_FALSE (window.isUsingNativeTitleBar());
    EXPECT_FALSE (window.isOpaque());
    EXPECT_FALSE (window.isAlwaysOnTop());
    EXPECT_TRUE (window.isResizable());
    EXPECT_EQ (window.getWidth(), 400);
    EXPECT_EQ (window.getHeight(), 520);
    EXPECT_EQ (window.getBorderThickness(), juce::BorderSize<int> (1));

    // The size limits hold when the window is resized.
    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 400);
    EXPECT_EQ (constrainer->getMaximumWidth(), 600);
    EXPECT_EQ (constrainer->getMinimumHeight(), 520);
    // The maximum height follows the height of the display at the window's position, but never
    // falls below the 520 minimum.
    EXPECT_EQ (constrainer->getMaximumHeight(), juce::jmax (520, displayOf (window).totalArea.getHeight()));

    // Its native window comes when it is first shown.
    window.setVisible (true);
    testing_support::pumpMessages (30);
    EXPECT_TRUE (window.isOnDesktop());

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The native window appears on the taskbar but has neither a title bar nor a drop shadow, and
    // it resizes through the same constrainer as the component.
    EXPECT_NE (peer->getStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_EQ (peer->getStyleFlags() & (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasDropShadow), 0);
    EXPECT_EQ (peer->getConstrainer(), constrainer);
    // Read back from the native handle, so this holds only once the icon has arrived; iconSizeOf
    // gives zero if it never does.
    EXPECT_EQ (iconSizeOf (*peer), juce::Point<int> (41, 41));
    EXPECT_EQ (window.getWidth(), 400);
    EXPECT_EQ (window.getHeight(), 520);
}

TEST (MenuWindowBase, ShownBesideTheOwnerAndKeepsItsSize)
{
    OwnerWindow owner ({ 100, 200, 220, 350 });
    SettingsWindow settings (owner);
    auto& window = settings.window;

    // Each of three showings must repeat the same placement and size rather than drift from the
    // previous one.
    for (int showing = 0; showing < 3; ++showing)
    {
        SCOPED_TRACE (showing);
        window.setVisible (true);
        testing_support::pumpMessages (30);

        const auto& display = displayOf (owner);
        const auto expected = MenuWindowBase::getPositionNearOwner (owner.getScreenBounds(), { 400, 520 }, display.totalArea,
                                                                    userArea(), window.getBorderThickness());
        EXPECT_EQ (window.getBounds(), Rect (expected.x, expected.y, 400, 520));
        // The menu fills the window inside its one-pixel border.
        EXPECT_EQ (settings.menu.getBounds(), Rect (1, 1, 398, 518));

        window.setVisible (false);
        testing_support::pumpMessages (30);
    }
}

TEST (MenuWindowBase, FollowsTheOwnerOnlyWhenShownAgain)
{
    OwnerWindow owner ({ 700, 200, 220, 350 });
    SettingsWindow settings (owner);
    auto& window = settings.window;

    window.setVisible (true);
    // Taken straight after showing; moving the owner afterwards must leave the window where it is.
    const auto first = window.getPosition();

    owner.setTopLeftPosition (100, 100);
    testing_support::pumpMessages (30);
    EXPECT_EQ (window.getPosition(), first);

    // A user's resize is kept at the next showing.
    window.setSize (450, 600);
    window.setVisible (false);
    window.setVisible (true);
    testing_support::pumpMessages (30);
    // At the next showing the window moves beside the owner's new place with the user's size: x =
    // 100 + 220 + 15 = 335, and y centres 600 on the owner's middle, 275 - 300 = -25, then raised
    // to the user area's top.
    EXPECT_EQ (window.getPosition(), juce::Point<int> (100 + 220 + 15, juce::jmax (userArea().getY(), 100 + 175 - 300)));
    EXPECT_EQ (window.getWidth(), 450);
    EXPECT_EQ (window.getHeight(), 600);

    window.userTriedToCloseWindow();
    EXPECT_FALSE (window.isVisible());
}

TEST (MenuWindowBase, DraggingTheMenuMovesTheWindowWithinTheScreen)
{
    OwnerWindow owner ({ 100, 200, 220, 350 });
    SettingsWindow settings (owner);
    auto& window = settings.window;
    auto& menu = settings.menu;
    window.setVisible (true);
    testing_support::pumpMessages (30);

    // Every case restarts from this position, and the limit area is the real screen's user area.
    const auto start = window.getPosition();
    const auto area = userArea();

    struct Case
    {
        juce::Point<int> offset;
        juce::Point<int> expected;
    };

    const Case cases[] = {
        { { 30, 40 }, start + juce::Point<int> (30, 40) },
        { { -5000, 0 }, { area.getX() - 4, start.y } },
        { { 5000, 0 }, { area.getRight() - menu.getWidth() - 4, start.y } },
        { { 0, -5000 }, { start.x, area.getY() - 4 } },
        { { 0, 5000 }, { start.x, area.getBottom() - menu.getHeight() - 4 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.offset.toString());
        window.setTopLeftPosition (start);

        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> down (200.0f, 20.0f);
        // Builds a left-button event on the menu; every event carries the same press point and
        // time as the mouseDown.
        const auto at = [&] (juce::Point<float> p)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, &menu, &menu, now, down, now, 1, false);
        };

        // The handlers are called directly, without a peer; the window must follow the drag while
        // keeping its width.
        menu.mouseDown (at (down));
        menu.mouseDrag (at (down + c.offset.toFloat()));
        EXPECT_EQ (window.getPosition(), c.expected);
        EXPECT_EQ (window.getWidth(), 400);
    }
}

//==============================================================================
TEST (LinveroMenu, TabsButtonAndStructure)
{
    // English texts are chosen before and again after the processor is built, and the menu built
    // after them shows English tab names and button text.
    ScopedInterfaceTexts texts ("en");
    PalvexAudioProcessor processor;
    texts.use ("en");
    LinveroMenu menu (processor, noSettingsFile);
    menu.setSize (398, 518);

    auto& tabs = menu.getTabbedComponent();
    EXPECT_EQ (tabs.getName(), "tabbedComponent");
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtTop);
    EXPECT_EQ (tabs.getTabBarDepth(), 33);
    EXPECT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "System", "Audio" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (tabs.findColour (juce::TabbedComponent::outlineColourId), juce::Colour (0x00000000));
    // 14 pixels of margin on each side and 12 at the top, with 67 taken off the height for the
    // margins and the OK button's row: 370 by 451.
    EXPECT_EQ (tabs.getBounds(), Rect (14, 12, 398 - 28, 518 - 67));

    ASSERT_NE (menu.getTab (0), nullptr);
    ASSERT_NE (menu.getTab (1), nullptr);
    EXPECT_EQ (menu.getTab (2), nullptr);
    EXPECT_EQ (menu.getViewport (2), nullptr);
    EXPECT_EQ (menu.getTab (0)->getName(), "System");
    EXPECT_EQ (menu.getTab (1)->getName(), "Audio");

    for (int i = 0; i < 2; ++i)
    {
        auto* viewport = menu.getViewport (i);
        EXPECT_EQ (tabs.getTabContentComponent (i), viewport);
        EXPECT_EQ (viewport->getViewedComponent(), menu.getTab (i));
        EXPECT_EQ (viewport->getName(), "");
        EXPECT_FALSE (viewport->isHorizontalScrollBarShown());
    }

    auto& close = menu.getCloseButton();
    EXPECT_EQ (close.getButtonText(), "OK");
    // The OK button spans the same width and sits 51 pixels above the bottom, from 467 to 489 on a
    // 518-pixel menu.
    EXPECT_EQ (close.getBounds(), Rect (14, 518 - 51, 398 - 28, 22));

    EXPECT_TRUE (menu.getFrameImage().isValid());
    // The menu does not consume Escape: keyPressed returns false.
    EXPECT_FALSE (menu.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    // The System tab fills the viewport's width; its open panel is laid out at that width.
    auto& system = *menu.getTab (0);
    // At width 398 the first panel's content lays out 396 pixels tall, and that panel starts
    // expanded.
    EXPECT_EQ (system.getPanel (0)->getContentHeight(), 396);
    EXPECT_TRUE (system.getHead (0)->isExpanded());
}

TEST (LinveroMenu, TabColoursSetOnlyWhenTheTabChanged)
{
    PalvexAudioProcessor processor;
    LinveroMenu menu (processor, noSettingsFile);
    menu.setSize (398, 518);
    auto& tabs = menu.getTabbedComponent();

    // Before the first paint no tab has been recorded, and tab 0 still has its initial light grey.
    EXPECT_EQ (menu.getLastTabIndex(), -1);
    EXPECT_EQ (tabs.getTabBackgroundColour (0), juce::Colour (0xffd3d3d3));

    render (menu);
    EXPECT_EQ (menu.getLastTabIndex(), 0);
    EXPECT_EQ (tabs.getTabBackgroundColour (0), selectedTabColour);
    EXPECT_EQ (tabs.getTabBackgroundColour (1), juce::Colour (0xff787878));

    // Painting again without a tab change sets no colour.
    tabs.setTabBackgroundColour (1, juce::Colours::red);
    render (menu);
    EXPECT_EQ (tabs.getTabBackgroundColour (1), juce::Colours::red);

    tabs.setCurrentTabIndex (1);
    render (menu);
    EXPECT_EQ (menu.getLastTabIndex(), 1);
    EXPECT_EQ (tabs.getTabBackgroundColour (0), juce::Colour (0xff787878));
    EXPECT_EQ (tabs.getTabBackgroundColour (1), selectedTabColour);
}

TEST (LinveroMenu, FrameDrawnFromTheImageInTenPieces)
{
    PalvexAudioProcessor processor;
    LinveroMenu menu (processor, noSettingsFile);
    menu.setSize (500, 700);

    // The image starts transparent, so any pixel the frame leaves undrawn keeps alpha 0.
    juce::Image image (juce::Image::ARGB, 500, 700, true);
    {
        juce::Graphics g (image);
        menu.paintFrame (g);
    }

    const auto& frame = menu.getFrameImage();
    const auto fw = frame.getWidth(), fh = frame.getHeight();

    // Corners are copied unscaled; the middle of the image is not drawn.
    EXPECT_EQ (image.getPixelAt (5, 5), frame.getPixelAt (5, 5));
    EXPECT_EQ (image.getPixelAt (500 - 5, 5), frame.getPixelAt (fw - 5, 5));
    EXPECT_EQ (image.getPixelAt (5, 700 - 5), frame.getPixelAt (5, fh - 5));
    EXPECT_EQ (image.getPixelAt (500 - 5, 700 - 5), frame.getPixelAt (fw - 5, fh - 5));
    // A point on the bottom edge, 35 pixels left of the middle plus 10, matches the frame image at
    // the same offset from its own middle, so that piece is not stretched either.
    EXPECT_EQ (image.getPixelAt (250 - 35 + 10, 700 - 30), frame.getPixelAt (fw / 2 - 35 + 10, fh - 30));
    EXPECT_EQ (image.getPixelAt (250, 350).getAlpha(), 0);

    // Small enough that some pieces vanish: nothing is drawn with a negative size.
    menu.setSize (60, 100);
    juce::Image small (juce::Image::ARGB, 60, 100, true);
    juce::Graphics g (small);
    menu.paintFrame (g);
}

TEST (LinveroMenu, NarrowTabsShowTheirNameAsTooltip)
{
    PalvexAudioProcessor processor;
    LinveroMenu menu (processor, noSettingsFile);
    auto& bar = menu.getTabbedComponent().getTabbedButtonBar();

    // At 398 and at 60 pixels wide, each tab's tooltip must be empty when its button is at least
    // 50 pixels wide and must be the tab's name otherwise.
    for (const int width : { 398, 60 })
    {
        SCOPED_TRACE (width);
        menu.setSize (width, 518);

        for (int i = 0; i < bar.getNumTabs(); ++i)
        {
            auto* button = bar.getTabButton (i);
            EXPECT_EQ (button->getTooltip(), button->getWidth() >= 50 ? juce::String() : bar.getTabNames()[i]);
        }
    }
}

TEST (LinveroMenu, OkButtonHidesTheWindow)
{
    OwnerWindow owner ({ 100, 200, 220, 350 });
    SettingsWindow settings (owner);
    settings.window.setVisible (true);

    // The window may hide only after the click's messages are handled, so they are pumped until it
    // does.
    settings.menu.getCloseButton().triggerClick();
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! settings.window.isVisible(); }));
}

TEST (LinveroMenu, BothTabsRenderedForTheGallery)
{
    OwnerWindow owner ({ 100, 200, 220, 350 });
    SettingsWindow settings (owner);
    settings.window.setVisible (true);
    // 50 rounds of messages let the native window and its first paint settle before any snapshot
    // is taken.
    testing_support::pumpMessages (50);

    const auto folder = juce::File (LINVERO_SETTINGS_GALLERY_DIR);
    ASSERT_TRUE (folder.createDirectory());

    auto& tabs = settings.menu.getTabbedComponent();
    const char* names[] = { "settings-system.png", "settings-audio.png" };

    for (int i = 0; i < 2; ++i)
    {
        tabs.setCurrentTabIndex (i);
        testing_support::pumpMessages (30);

        const auto image = settings.window.createComponentSnapshot (settings.window.getLocalBounds(), true, 1.0f);
        ASSERT_TRUE (testing_support::writeGalleryImage (image, folder.getChildFile (names[i])));

        // Below the routing panel, the tab's own background.
        if (i == 1)
        {
            EXPECT_EQ (image.getPixelAt (200, 420), juce::Colour (0xff141414));
        }
    }
}

// The System tab when the settings file is left alone: the line below the check box.
TEST (LinveroMenu, SystemTabWithSettingsFileLeftAloneRenderedForTheGallery)
{
    ScopedInterfaceTexts texts ("en");
    const ScopedSettingsFolder settingsFolder;
    // Creates the folder the settings file sits in, then writes a file with a comment and the flag
    // off, which loadGlobalConfig reads into the process-wide settings.
    ASSERT_TRUE (settingsFolder.settingsFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (settingsFolder.settingsFile.replaceWithText ("<!-- mine -->\n<NorlixLinvero><AutoUpdateCheck enabled=0/></NorlixLinvero>"));
    loadGlobalConfig (settingsFolder.settingsFile);

    OwnerWindow owner ({ 100, 200, 220, 350 });
    SettingsWindow settings (owner);
    settings.window.setVisible (true);
    testing_support::pumpMessages (50);

    const auto folder = juce::File (LINVERO_SETTINGS_GALLERY_DIR);
    ASSERT_TRUE (folder.createDirectory());

    const auto image = settings.window.createComponentSnapshot (settings.window.getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (testing_support::writeGalleryImage (image, folder.getChildFile ("settings-system-file-left-alone.png")));

    // Points the global settings back at no file, so later tests do not depend on this folder,
    // which settingsFolder deletes when the test ends.
    loadGlobalConfig (noSettingsFile);
}
