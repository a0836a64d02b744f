/*
 * Checks MenuTabBase through the System tab, the Audio tab and a local two-panel tab. The tests
 * cover head captions and tooltips, the stacking of head and panel pairs, a layout width that
 * shrinks when the viewport needs a scroll bar, the right-hand toggle zone on each head, and
 * painting. TabInViewport sets a tab up as the settings window does: a vertical-only viewport
 * shows it, then it is laid out and given its panel heights. Clicks are simulated with mouseDown,
 * using a synthetic press from pressAt, followed by buttonClicked on the head. The tab uses the
 * recorded press position to decide between flipping a panel and opening it. Bounds are checked
 * only after waitForAnimations, because heights settle through animation.
 */
#include "editor/EditorTestSupport.h"
#include "SettingsTestSupport.h"
#include "editor/settings/AudioSettingsMenuTab.h"
#include "editor/lookandfeel/NorlixLookAndFeel.h"
#include "editor/settings/SystemMenuTab.h"

using namespace editor_testing;
using namespace settings_testing;

namespace
{
/** A tab shown in a viewport, as the settings window shows it. */
struct TabInViewport
{
    // The unique_ptr owns the tab, and the viewport is told not to delete it. Members are
    // destroyed in reverse order, so the viewport goes before the tab it shows.
    TabInViewport (std::unique_ptr<MenuTabBase> tabToShow, int width, int height) : tab (std::move (tabToShow))
    {
        // Vertical scroll bar only. Whether it is needed decides the tab's layout width (see
        // LayoutWidthLeavesRoomForTheScrollBar).
        viewport.setScrollBarsShown (true, false);
        viewport.setViewedComponent (tab.get(), false);
        viewport.setBounds (0, 0, width, height);
        // Layout runs only after the viewport has its bounds, because the layout width is taken
        // from the viewport.
        tab->layoutPanels (false);
        tab->updatePanelHeights (false);
    }

    std::unique_ptr<MenuTabBase> tab;
    juce::Viewport viewport;
};

// Builds a left-button press at a position in the component's own coordinates. The component is
// both the event's component and its originator, the press position and time equal the event's,
// the click count is 1 and the event is not a drag.
juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();

    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}
} // namespace

TEST (MenuTabBase, SystemTabStartsOpen)
{
    ScopedInterfaceTexts texts ("en");
    TabInViewport shown (std::make_unique<SystemMenuTab> (noSettingsFile), 370, 800);
    auto& tab = *shown.tab;

    EXPECT_EQ (tab.getName(), "System");
    ASSERT_EQ (tab.getNumPanels(), 1);
    // An index past the single pair returns null rather than failing.
    EXPECT_EQ (tab.getHead (1), nullptr);
    EXPECT_EQ (tab.getPanel (1), nullptr);

    auto& head = *tab.getHead (0);
    auto& panel = *tab.getPanel (0);
    EXPECT_EQ (head.getCaption(), "Info");
    EXPECT_TRUE (head.isExpanded());
    // The key itself is stored already translated, and the tooltip is that translated text, never
    // the raw "tt_" key.
    EXPECT_EQ (head.getTooltipKey(), juce::translate ("tt_info"));
    EXPECT_EQ (head.getTooltip(), juce::translate ("tt_info"));
    EXPECT_NE (head.getTooltip(), "tt_info");
    EXPECT_EQ (head.getTextColour(), juce::Colour (0xffffffff));
    EXPECT_EQ (panel.getPanelColour(), panelHighlightColour);

    // One open pair: head at the top, the panel 3 pixels up under it.
    EXPECT_EQ (tab.getLayoutWidth(), 370);
    // The head is 40 high and the panel starts at 37, so it overlaps the head by 3 pixels.
    EXPECT_EQ (head.getBounds(), juce::Rectangle<int> (0, 0, 370, 40));
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 37, 370, 396));
    // The tab's height is the panel height plus the head height, 396 + 40 = 436, which is 3 more
    // than the panel's bottom edge at 37 + 396 = 433.
    EXPECT_EQ (tab.getHeight(), 396 + 40);

    // Heads and panels are the tab's children in pair order.
    EXPECT_EQ (tab.getChildComponent (0), &head);
    EXPECT_EQ (tab.getChildComponent (1), &panel);
}

TEST (MenuTabBase, AudioTabHoldsTheRoutingPanel)
{
    ScopedInterfaceTexts texts ("de");
    PalvexAudioProcessor processor;
    // German is applied again after the processor exists, so the tab is built with German texts.
    // Even so, the tab name and caption assert English words; only the tooltip comes from
    // translation.
    texts.use ("de");
    TabInViewport shown (std::make_unique<AudioSettingsMenuTab> (processor), 370, 800);
    auto& tab = *shown.tab;

    EXPECT_EQ (tab.getName(), "Audio");
    EXPECT_EQ (tab.getHead (0)->getCaption(), "Audio Routing");
    EXPECT_EQ (tab.getHead (0)->getTooltipKey(), juce::translate ("tt_audiosettings"));
    // 132 matches the stereo routing panel's content height, so the tab is 132 + 40 high.
    EXPECT_EQ (tab.getPanel (0)->getContentHeight(), 132);
    EXPECT_EQ (tab.getHeight(), 132 + 40);
}

TEST (MenuTabBase, AudioTabTooltipIsATextNotAKey)
{
    struct Case
    {
        const char* language;
        const char* tooltip;
    };

    const Case cases[] = {
        { "en", "In this menu section you can configure the input device source." },
        { "de", "In diesem Menü-Bereich können Sie die Quelle des Eingangsgeräts konfigurieren." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        ScopedInterfaceTexts texts (c.language);
        PalvexAudioProcessor processor;
        texts.use (c.language);
        AudioSettingsMenuTab tab (processor);
        auto& head = *tab.getHead (0);

        EXPECT_EQ (head.getTooltip(), juce::String::fromUTF8 (c.tooltip));
        EXPECT_FALSE (head.getTooltip().startsWith ("tt_"));

        // updateTexts gives the head the same text again.
        head.setTooltip ({});
        // With the tooltip cleared first, only updateTexts can have put the text back.
        tab.updateTexts();
        EXPECT_EQ (head.getTooltip(), juce::String::fromUTF8 (c.tooltip));
    }
}

TEST (MenuTabBase, LayoutWidthLeavesRoomForTheScrollBar)
{
    struct Case
    {
        int viewportHeight;
        int layoutWidth;
    };

    // The open System tab is 436 pixels high.
    const Case cases[] = { { 800, 370 }, { 436, 370 }, { 435, 352 }, { 200, 352 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.viewportHeight);
        TabInViewport shown (std::make_unique<SystemMenuTab> (noSettingsFile), 370, c.viewportHeight);
        // The tab itself and its heads both take the layout width.
        EXPECT_EQ (shown.tab->getLayoutWidth(), c.layoutWidth);
        EXPECT_EQ (shown.tab->getWidth(), c.layoutWidth);
        EXPECT_EQ (shown.tab->getHead (0)->getWidth(), c.layoutWidth);
    }
}

TEST (MenuTabBase, WithoutViewportTheTabKeepsItsSize)
{
    SystemMenuTab tab (noSettingsFile);
    tab.setBounds (0, 0, 123, 45);
    tab.layoutPanels (false);
    // With no viewport, the layout width is 0 and the bounds set by hand are left untouched.
    EXPECT_EQ (tab.getLayoutWidth(), 0);
    EXPECT_EQ (tab.getBounds(), juce::Rectangle<int> (0, 0, 123, 45));
}

TEST (MenuTabBase, ToggleZoneIsTheHeadsRightmost48Pixels)
{
    struct Case
    {
        float distanceFromRight;
        bool toggle;
    };

    // x rounded to whole pixels must exceed width - 48.
    const Case cases[] = { { 1.0f, true }, { 30.0f, true }, { 47.0f, true }, { 47.4f, true },
                           { 47.6f, false }, { 48.0f, false }, { 60.0f, false }, { 300.0f, false } };

    TabInViewport shown (std::make_unique<SystemMenuTab> (noSettingsFile), 370, 800);
    auto& tab = *shown.tab;
    auto& head = *tab.getHead (0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.distanceFromRight);
        // The head is 370 wide, so the threshold is 322. At 47.4 from the right, x = 322.6 rounds
        // to 323, which exceeds 322 and toggles. At 47.6, x = 322.4 rounds to 322, which does not.
        tab.mouseDown (pressAt (head, { (float) head.getWidth() - c.distanceFromRight, 20.0f }));
        EXPECT_EQ (tab.isToggleClick(), c.toggle);
    }

    // A press on anything but a head is no toggle, even at the same x.
    tab.mouseDown (pressAt (*tab.getPanel (0), { (float) head.getWidth() - 10.0f, 20.0f }));
    EXPECT_FALSE (tab.isToggleClick());
}

TEST (MenuTabBase, ClicksOpenAndCloseThePanel)
{
    TabInViewport shown (std::make_unique<SystemMenuTab> (noSettingsFile), 370, 800);
    auto& tab = *shown.tab;
    auto& head = *tab.getHead (0);
    auto& panel = *tab.getPanel (0);
    // At width - 30 the arrow point lies inside the 48-pixel toggle zone, while the caption point
    // at width - 60 lies outside it.
    const auto arrow = juce::Point<float> ((float) head.getWidth() - 30.0f, 20.0f);
    const auto caption = juce::Point<float> ((float) head.getWidth() - 60.0f, 20.0f);

    // On the arrow: the panel flips closed.
    tab.mouseDown (pressAt (head, arrow));
    // buttonClicked acts on the press recorded by the preceding mouseDown, so the two calls are
    // made in this order.
    tab.buttonClicked (&head);
    EXPECT_FALSE (head.isExpanded());
    // The visible height is 0 at once, but the bounds shrink only once the animation has run.
    EXPECT_EQ (panel.getVisibleHeight(), 0);
    // A closed pair changes colour: the panel turns dark and the head text grey.
    EXPECT_EQ (panel.getPanelColour(), juce::Colour (0xff212121));
    EXPECT_EQ (head.getTextColour(), juce::Colour (0xffcccccc));
    ASSERT_TRUE (waitForAnimations());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 37, 370, 0));
    // Closed, the panel is 0 high, so the tab is just the 40-pixel head.
    EXPECT_EQ (tab.getHeight(), 40);

    // On the arrow again: it flips open.
    tab.mouseDown (pressAt (head, arrow));
    tab.buttonClicked (&head);
    EXPECT_TRUE (head.isExpanded());
    ASSERT_TRUE (waitForAnimations());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 37, 370, 396));

    // Elsewhere on the head: it opens, or stays open.
    for (int i = 0; i < 2; ++i)
    {
        tab.mouseDown (pressAt (head, caption));
        tab.buttonClicked (&head);
        EXPECT_TRUE (head.isExpanded());
    }

    tab.mouseDown (pressAt (head, arrow));
    tab.buttonClicked (&head);
    EXPECT_FALSE (head.isExpanded());
    tab.mouseDown (pressAt (head, caption));
    tab.buttonClicked (&head);
    EXPECT_TRUE (head.isExpanded());
    ASSERT_TRUE (waitForAnimations());
    // Open again, the tab is back to 396 + 40.
    EXPECT_EQ (tab.getHeight(), 436);
}

TEST (MenuTabBase, RealPressesReachTheTabThroughItsHeads)
{
    TabInViewport shown (std::make_unique<SystemMenuTab> (noSettingsFile), 370, 500);
    // On the desktop, clickAt's presses travel through real component routing from the head to the
    // tab.
    shown.viewport.addToDesktop (0);
    shown.viewport.setVisible (true);
    auto& head = *shown.tab->getHead (0);

    // At width - 30 the press falls in the toggle zone and closes the open panel; x = 60 is far
    // outside the zone and opens it again.
    clickAt (head, { (float) head.getWidth() - 30.0f, 20.0f });
    EXPECT_FALSE (head.isExpanded());

    clickAt (head, { 60.0f, 20.0f });
    EXPECT_TRUE (head.isExpanded());

    ASSERT_TRUE (waitForAnimations());
    shown.viewport.removeFromDesktop();
}

TEST (MenuTabBase, HeadsAndPanelsStackWithGaps)
{
    // Two pairs: the second head stands below the first pair, 5 pixels further down.
    struct TwoPanelTab : public MenuTabBase
    {
        // A panel with a fixed content height and a refresh that does nothing.
        struct Panel : public MenuPanelComponentBase
        {
            explicit Panel (int height) { setContentHeight (height); }
            void refresh() override {}
        };

        TwoPanelTab()
        {
            addPanel ("One", std::make_unique<Panel> (100));
            addPanel ("Two", std::make_unique<Panel> (50));
            // Only the first pair starts open.
            expandPanel (0);
        }

        void updateTexts() override {}
    };

    TabInViewport shown (std::make_unique<TwoPanelTab>(), 300, 800);
    auto& tab = *shown.tab;

    // Head 40 + panel 100 - 3 overlap + 5 gap gives 142 for the second head.
    EXPECT_EQ (tab.getHead (1)->getY(), 0 + 100 - 3 + 5 + 40);
    // The closed second panel sits 37 below its head, at 179, with height 0, so the tab is 142 +
    // 40 = 182 high.
    EXPECT_EQ (tab.getPanel (1)->getBounds(), juce::Rectangle<int> (0, 142 + 37, 300, 0));
    EXPECT_EQ (tab.getHeight(), 142 + 40);

    // A press beside the arrow of the second head opens it alone.
    tab.mouseDown (pressAt (*tab.getHead (1), { 10.0f, 10.0f }));
    tab.buttonClicked (tab.getHead (1));
    EXPECT_FALSE (tab.getHead (0)->isExpanded());
    EXPECT_TRUE (tab.getHead (1)->isExpanded());
    ASSERT_TRUE (waitForAnimations());
    // With the first panel closed, the second head sits at 40 + 5 = 45, and its panel at 45 + 37 =
    // 82, 50 high.
    EXPECT_EQ (tab.getHead (1)->getY(), 45);
    EXPECT_EQ (tab.getPanel (1)->getBounds(), juce::Rectangle<int> (0, 82, 300, 50));

    // The arrow of the first head flips it without closing the second.
    tab.mouseDown (pressAt (*tab.getHead (0), { 290.0f, 10.0f }));
    tab.buttonClicked (tab.getHead (0));
    EXPECT_TRUE (tab.getHead (0)->isExpanded());
    EXPECT_TRUE (tab.getHead (1)->isExpanded());
    ASSERT_TRUE (waitForAnimations());
    // Both open: 142 for the first pair, plus the second head's 40 and its panel's 50.
    EXPECT_EQ (tab.getHeight(), 142 + 40 + 50);
}

TEST (MenuTabBase, PaintsItsBackground)
{
    SystemMenuTab tab (noSettingsFile);
    tab.setSize (20, 20);
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    tab.paint (g);
    // paint fills the tab with its dark background colour, checked here at the centre pixel.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff141414));
}
