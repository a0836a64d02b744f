/*
 * Tests the panel head, a collapsible header with a caption, a translated tooltip and an expanded
 * flag. The flag picks the face colour and the arrow direction. The head also remembers the last
 * mouse position, which places a bright patch near its right end while the pointer is over it.
 * State tests read the getters directly. Painting tests render states through paintButton and
 * sample fixed pixels in the default 140 x 36 head. mouseMoveAt builds a mouse event by hand, so
 * position tracking can be driven without a window.
 */
#include "editor/EditorTestSupport.h"
#include "editor/lookandfeel/NorlixLookAndFeel.h"
#include "editor/components/PanelHead.h"

using namespace editor_testing;

namespace
{
juce::MouseEvent mouseMoveAt (juce::Component& component, juce::Point<int> position)
{
    const auto now = juce::Time::getCurrentTime();
    const auto pos = position.toFloat();

    // The event and mouse-down positions are both the given point, with no modifiers and a click
    // count of 0. The component is both the event component and the originator.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, pos, now, 0, false);
}

/** Whether the pixel shows the arrow (in the caption colour) rather than the face. */
bool arrowAt (const juce::Image& image, int x, int y)
{
    // 0xa0 separates the caption and arrow colours used here, which are 0xcc and above, from the
    // darker faces sampled in these tests.
    return image.getPixelAt (x, y).getRed() > 0xa0;
}

// In a 140 x 36 head the upward arrow covers (112, 19) and not (112, 16); the downward one the reverse.
constexpr int arrowX = 112, upOnlyY = 19, downOnlyY = 16;
} // namespace

//==============================================================================
TEST (PanelHead, StartsClosedWithDefaultLook)
{
    PanelHead head ("Info");
    EXPECT_EQ (head.getName(), "");
    EXPECT_EQ (head.getCaption(), "Info");
    EXPECT_EQ (head.getTooltipKey(), "");
    EXPECT_EQ (head.getTooltip(), "");
    EXPECT_EQ (head.getTextColour(), juce::Colour (0xffffffff));
    EXPECT_FALSE (head.isExpanded());
    EXPECT_EQ (head.getLastMousePosition(), juce::Point<int>());
    // Before setExpanded is called the head colour is 0xff303030. setExpanded (false) gives
    // 0xff212121 instead, so the starting colour is not the collapsed one.
    EXPECT_EQ (head.getHeadColour(), juce::Colour (0xff303030));
    EXPECT_EQ (head.getBounds(), juce::Rectangle<int> (0, 0, 140, 36));
}

TEST (PanelHead, ExpandingChoosesFaceColourAndLeavesTextColour)
{
    PanelHead head ("Info");

    head.setExpanded (false);
    EXPECT_FALSE (head.isExpanded());
    EXPECT_EQ (head.getHeadColour(), juce::Colour (0xff212121));

    head.setExpanded (true);
    EXPECT_TRUE (head.isExpanded());
    EXPECT_EQ (head.getHeadColour(), panelHighlightColour);
    EXPECT_EQ (head.getTextColour(), juce::Colour (0xffffffff));

    head.setTextColour (juce::Colour (0xffcccccc));
    EXPECT_EQ (head.getTextColour(), juce::Colour (0xffcccccc));
    EXPECT_TRUE (head.isExpanded());
}

TEST (PanelHead, TooltipIsTranslationOfKeyAlsoThroughTooltipClient)
{
    ScopedInterfaceTexts texts ("de-DE");
    PanelHead head ("Info");

    juce::SettableTooltipClient& client = head;
    // A call through the base reference still ends up stored as a key and shown translated.
    client.setTooltip ("tt_info");

    EXPECT_EQ (head.getTooltipKey(), "tt_info");
    EXPECT_TRUE (head.getTooltip().startsWith ("In diesem Men"));

    // A text that is no key stays as it is.
    head.setTooltip ("tt_audiorouting");
    // A text with no entry is kept as the key and shown as it is.
    EXPECT_EQ (head.getTooltip(), "tt_audiorouting");
}

TEST (PanelHead, MouseMoveRemembersPosition)
{
    PanelHead head ("Info");
    head.mouseMove (mouseMoveAt (head, { 120, 7 }));
    // The position is kept as given, in the head's own coordinates.
    EXPECT_EQ (head.getLastMousePosition(), juce::Point<int> (120, 7));
}

//==============================================================================
TEST (PanelHeadPainting, ArrowPointsUpExactlyWhileExpanded)
{
    PanelHead head ("Info");

    struct Case
    {
        bool expanded;
        juce::uint32 textColour;
        bool over;
    };

    const Case cases[] = {
        { false, 0xffffffff, false }, { false, 0xffcccccc, false }, { false, 0xffcccccc, true },
        { true, 0xffffffff, false },  { true, 0xffcccccc, false },  { true, 0xffcccccc, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("expanded ") + (c.expanded ? "1" : "0") + " over " + (c.over ? "1" : "0"));
        // The text colour and the pointer vary, to show that only the expanded flag decides the
        // arrow.
        head.setExpanded (c.expanded);
        head.setTextColour (juce::Colour (c.textColour));
        const auto image = renderButton (head, c.over, false);

        // In each state exactly one of the two probe pixels shows the arrow.
        EXPECT_EQ (arrowAt (image, arrowX, upOnlyY), c.expanded);
        EXPECT_EQ (arrowAt (image, arrowX, downOnlyY), ! c.expanded);
    }
}

TEST (PanelHeadPainting, FaceUsesHeadColourAndCaptionUsesTextColourWhenPlain)
{
    PanelHead head ("HHHH");
    head.setExpanded (false);
    head.setTextColour (juce::Colour (0xffcccccc));

    const auto plain = renderButton (head, false, false);
    // Near the bottom middle, clear of the caption, the face is the collapsed head colour.
    EXPECT_TRUE (colourNear (plain.getPixelAt (70, 30), juce::Colour (0xff212121), 1));
    // The plain caption stays at the set 0xcc grey, brighter than 0xa0 and no more than 3 above
    // 0xcc.
    EXPECT_LT (brightestRed (plain, { 12, 0, 60, 30 }), 0xcc + 3);
    EXPECT_GT (brightestRed (plain, { 12, 0, 60, 30 }), 0xa0);

    // Pointed at or pressed, the caption is white whatever the colour set.
    EXPECT_GT (brightestRed (renderButton (head, true, false), { 12, 0, 60, 30 }), 0xcc + 10);
    EXPECT_GT (brightestRed (renderButton (head, false, true), { 12, 0, 60, 30 }), 0xcc + 10);
}

TEST (PanelHeadPainting, BrightPatchOnlyWhenPointedAtNearTheRightEnd)
{
    PanelHead head ("Info");
    head.setExpanded (true);

    // A pixel inside the patch but clear of the arrow and the caption.
    const int px = 115, py = 5;

    // Moves the remembered mouse x with y fixed at 10, renders the given state, and reads the red
    // at the probe pixel.
    auto redAt = [&] (int mouseX, bool over, bool down)
    {
        head.mouseMove (mouseMoveAt (head, { mouseX, 10 }));
        return (int) renderButton (head, over, down).getPixelAt (px, py).getRed();
    };

    struct Case
    {
        int mouseX;
        bool over, down, patch;
    };

    // w - 45 = 95: the patch needs x > 95.
    const Case cases[] = {
        { 96, true, false, true },   { 139, true, false, true },  { 95, true, false, false },
        { 20, true, false, false },  { 120, false, true, false }, { 120, true, true, false },
        { 120, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("mouse x ") + juce::String (c.mouseX) + " over " + (c.over ? "1" : "0")
                      + " down " + (c.down ? "1" : "0"));
        // x 0 lies well left of the patch, so it gives the same state without a patch to compare
        // against.
        const auto reference = redAt (0, c.over, c.down);
        const auto withMouse = redAt (c.mouseX, c.over, c.down);

        // The patch appears only when the pointer is over, not pressed, and x is beyond 95;
        // otherwise the pixel is unchanged.
        if (c.patch)
            EXPECT_GT (withMouse, reference + 4);
        else
            EXPECT_EQ (withMouse, reference);
    }
}

TEST (PanelHeadPainting, PointedAndPressedShinesAboveThePlainFace)
{
    PanelHead head ("Info");
    head.setExpanded (false);

    // Near the top right corner, where the plain face is compared with the pointed-at and pressed
    // faces.
    const auto plain = renderButton (head, false, false).getPixelAt (130, 3).getRed();
    const auto over = renderButton (head, true, false).getPixelAt (130, 3).getRed();
    const auto down = renderButton (head, false, true).getPixelAt (130, 3).getRed();

    EXPECT_GT (over, plain);
    EXPECT_GT (down, plain);
}
