/*
 * Renders single look-and-feel drawing calls and whole components into off-screen ARGB images,
 * then checks chosen pixels against expected colours or brightness bounds. The DrawingTest fixture
 * makes its look and feel the process default in SetUp and removes it in TearDown. Components
 * painted through paint therefore pick it up, while direct calls such as drawToggleButton go to
 * the fixture's member. canvas fills a fresh image with a background and paint draws a component
 * over such a canvas. red, darkestRed and the shared brightestRed reduce pixels to red-channel
 * values that the tests compare with thresholds, and colourIs compares all four channels within a
 * tolerance.
 */
#include "editor/EditorTestSupport.h"
#include "editor/lookandfeel/NorlixLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using editor_testing::brightestRed;

// Default canvas fill. A pixel that still matches it after drawing was left untouched, which
// several tests use to prove that a shape, fill or outline is absent.
const juce::Colour sentinel { 0xffff00ff };

/** Renders look-and-feel drawing into an image filled with a known background.
    The look and feel is the default one meanwhile, as the processor makes it. */
class DrawingTest : public ::testing::Test
{
protected:
    // Components painted with paintEntireComponent look up the default look and feel when they
    // have none of their own, so it must be installed before any test paints.
    void SetUp() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    void TearDown() override
    {
        // Resetting to nullptr here runs before the lookAndFeel member is destroyed, so the
        // default never points at a destroyed object between tests.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Returns a w by h ARGB image, cleared to transparent and then fully painted with background.
    // The Graphics context is destroyed before the image is returned, so the fill has reached the
    // image.
    juce::Image canvas (int w, int h, juce::Colour background = sentinel)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (background);
        return image;
    }

    // Paints component and its children onto a canvas of the component's own size, so its bounds
    // must be set before calling.
    juce::Image paint (juce::Component& component, juce::Colour background = sentinel)
    {
        auto image = canvas (component.getWidth(), component.getHeight(), background);
        juce::Graphics g (image);
        // The false argument keeps the component's alpha level applied to what it paints.
        component.paintEntireComponent (g, false);
        return image;
    }

    // Red channel of one pixel, used throughout as the brightness measure for threshold checks.
    static int red (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getRed();
    }

    // Lowest red value inside area. It starts at 255, so an empty area returns 255 and a single
    // dark pixel is enough to lower the result.
    static int darkestRed (const juce::Image& image, juce::Rectangle<int> area)
    {
        auto best = 255;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best = juce::jmin (best, red (image, x, y));

        return best;
    }

    // Owned by the fixture for the whole test, so it outlives every component that draws with it
    // as the default.
    NorlixLookAndFeel lookAndFeel;
};

::testing::AssertionResult colourIs (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // Each of the four channels, alpha included, may differ by at most tolerance. With tolerance
    // 2, 0xff1d1d1b matches 0xff1f1c1b but not 0xff201d1b, whose red differs by 3.
    if (std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
        && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance)
        return ::testing::AssertionSuccess();

    // toDisplayString (true) includes alpha, so a mismatch in transparency alone still shows in
    // the failure message.
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true)
                                         << " is not " << expected.toDisplayString (true);
}
} // namespace

//==============================================================================
using TickBoxDrawing = DrawingTest;

// Draws through drawToggleButton directly rather than paint, so the pressed flag can be forced.
// Each case then reads the red level of one pixel on the tick's first stroke, against a black
// canvas.
TEST_F (TickBoxDrawing, TickShowsByStateEnabledAndPress)
{
    juce::ToggleButton button ("Tick");
    button.setBounds (0, 0, 100, 20);

    // fontSize 15, tickWidth 16.5, box 14.85 square at (4.825, 2.575); the
    // middle of the tick's first stroke lies in pixel (9, 11).
    struct Case
    {
        const char* name;
        bool ticked, enabled, down;
        // Inclusive bounds for the red value at that pixel.
        int minRed, maxRed;
    };

    // Both pressed cases share one band, so a pressed button must draw the same faint tick whether
    // or not it is ticked.
    const Case cases[] = {
        { "ticked", true, true, false, 235, 255 },
        { "not ticked: face only", false, true, false, 0x1a, 0x20 },
        { "disabled and ticked: grey tick", true, false, false, 0x74, 0x8c },
        { "pressed, not ticked: faint tick", false, true, true, 0x50, 0x70 },
        { "pressed and ticked: faint tick", true, true, true, 0x50, 0x70 },
    };

    for (const auto& c : cases)
    {
        // The same button is reused across cases, so every case sets both the toggle state and the
        // enabled flag. dontSendNotification keeps listeners from firing.
        button.setToggleState (c.ticked, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        // A fresh black canvas per case keeps the previous case's tick out of the pixel that is
        // read.
        auto image = canvas (100, 20, juce::Colours::black);
        {
            // The scoped Graphics is destroyed before any pixel is read.
            juce::Graphics g (image);
            lookAndFeel.drawToggleButton (g, button, false, c.down);
        }

        EXPECT_GE (red (image, 9, 11), c.minRed) << c.name;
        EXPECT_LE (red (image, 9, 11), c.maxRed) << c.name;
    }
}

// With no button text, the box is placed from the button's own size rather than beside a label.
TEST_F (TickBoxDrawing, EmptyTextPutsTheBoxInTheCorner)
{
    juce::ToggleButton button;
    button.setBounds (0, 0, 20, 30);
    button.setToggleState (true, juce::dontSendNotification);

    // paint goes through paintEntireComponent, so the toggle draws itself with the default look
    // and feel.
    const auto image = paint (button, juce::Colours::black);

    // Box side 18 at (1, 1): the tick's first stroke passes through pixel (6, 11).
    EXPECT_GT (red (image, 6, 11), 235);
    // Nothing below the 20-pixel box, and no text.
    EXPECT_TRUE (colourIs (image.getPixelAt (10, 25), juce::Colours::black));
}

// The radio group id turns the toggle into a radio button, which must get a round box with a dot
// instead of the square box and tick.
TEST_F (TickBoxDrawing, RadioButtonsGetARoundBoxWithADot)
{
    juce::ToggleButton button;
    button.setBounds (0, 0, 100, 20);
    button.setRadioGroupId (7);

    // The same pixels are checked with and without text, so the box must sit at the same place in
    // both cases.
    for (const auto& text : { juce::String ("Radio"), juce::String() })
    {
        button.setButtonText (text);

        // Box 14.85 wide at (4, 2.575), centre (11.4, 10.0).
        button.setToggleState (true, juce::dontSendNotification);
        auto ticked = paint (button, juce::Colours::black);
        EXPECT_GT (red (ticked, 11, 9), 235) << text;

        button.setToggleState (false, juce::dontSendNotification);
        auto unticked = paint (button, juce::Colours::black);
        // Unticked, the box centre must show only the box face colour.
        EXPECT_TRUE (colourIs (unticked.getPixelAt (11, 9), juce::Colour (0xff1d1d1b))) << text;

        // Round, not square: the box's corner pixel stays black.
        EXPECT_TRUE (colourIs (unticked.getPixelAt (5, 3), juce::Colours::black)) << text;
    }
}

// Ten wide W glyphs give fully covered text pixels for brightestRed to find. On the black canvas,
// disabled text must fall to about half brightness, with red above 100 and at most 128.
TEST_F (TickBoxDrawing, DisabledTextIsHalfTransparent)
{
    juce::ToggleButton button ("WWWWWWWWWW");
    button.setBounds (0, 0, 200, 20);

    const auto enabled = paint (button, juce::Colours::black);
    button.setEnabled (false);
    const auto disabled = paint (button, juce::Colours::black);

    // Starts at x 28, to the right of the tick box, so only text pixels are measured.
    const juce::Rectangle<int> textArea (28, 0, 170, 20);
    EXPECT_GT (brightestRed (enabled, textArea), 240);
    EXPECT_LE (brightestRed (disabled, textArea), 128);
    EXPECT_GT (brightestRed (disabled, textArea), 100);
}

//==============================================================================
using TextButtonDrawing = DrawingTest;

// Tries every highlighted and down combination on a disabled button. The face must be one flat
// colour at the top, middle and bottom rows, and the red colour passed in must not show at x 6.
TEST_F (TextButtonDrawing, DisabledFaceIsFlatWhateverTheFlags)
{
    juce::TextButton button ("OK");
    button.setBounds (0, 0, 80, 24);
    button.setEnabled (false);

    for (const auto highlighted : { false, true })
    {
        for (const auto down : { false, true })
        {
            auto image = canvas (80, 24);
            {
                juce::Graphics g (image);
                lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
            }

            for (const auto y : { 1, 12, 22 })
                EXPECT_TRUE (colourIs (image.getPixelAt (6, y), juce::Colour (0xff4a4a4a)))
                    << "highlighted " << highlighted << " down " << down << " y " << y;

            // No text is drawn here. The area from x 20 to 60 must stay at or below the grey level
            // plus the usual tolerance of 2.
            EXPECT_LE (brightestRed (image, { 20, 0, 40, 24 }), 0xd3 + 2);
        }
    }
}

// render draws the background and then the text into one canvas, so the text lies on top of the
// face as it does when the button paints itself.
TEST_F (TextButtonDrawing, FaceGradientAndTextColourFollowTheState)
{
    juce::TextButton button ("MMMM");
    button.setBounds (0, 0, 80, 24);

    const auto render = [&] (bool highlighted, bool down)
    {
        auto image = canvas (80, 24);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        lookAndFeel.drawButtonText (g, button, highlighted, down);
        return image;
    };

    const auto normal = render (false, false);
    // Unpressed, the top and bottom rows differ, giving a vertical gradient. Pressed, the top row
    // takes the bottom colour.
    EXPECT_TRUE (colourIs (normal.getPixelAt (6, 0), juce::Colour (0xff585c5e), 3));
    EXPECT_TRUE (colourIs (normal.getPixelAt (6, 23), juce::Colour (0xff4a4a4a), 3));
    // The MMMM text covers the middle of the button, so the brightest pixel from x 20 to 60 shows
    // the text colour.
    EXPECT_GT (brightestRed (normal, { 20, 0, 40, 24 }), 0xf0);

    const auto pressed = render (false, true);
    EXPECT_TRUE (colourIs (pressed.getPixelAt (6, 0), juce::Colour (0xff4a4a4a), 3));
    EXPECT_LE (brightestRed (pressed, { 20, 0, 40, 24 }), 0xd3 + 2);

    // Pressed wins over highlighted: still light grey text.
    const auto both = render (true, true);
    EXPECT_LE (brightestRed (both, { 20, 0, 40, 24 }), 0xd3 + 2);

    // Highlighted adds a glow at the centre only.
    const auto highlighted = render (true, false);
    // Row 3 at the centre column compares the highlighted face against the normal one, so the glow
    // must brighten the top middle of the face.
    EXPECT_GT (red (highlighted, 40, 3), red (normal, 40, 3));
    EXPECT_GT (brightestRed (highlighted, { 20, 0, 40, 24 }), 0xf0);
}

//==============================================================================
using LabelDrawing = DrawingTest;

// A plain label draws neither its background nor its outline, even when both colours are set.
// Making it editable on double-click turns both on.
TEST_F (LabelDrawing, OnlyEditableLabelsGetBackgroundAndOutline)
{
    juce::Label label;
    label.setBounds (0, 0, 60, 20);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    label.setColour (juce::Label::outlineColourId, juce::Colours::blue);

    const auto plain = paint (label);
    EXPECT_TRUE (colourIs (plain.getPixelAt (30, 10), sentinel));
    EXPECT_TRUE (colourIs (plain.getPixelAt (30, 0), sentinel));

    label.setEditable (false, true);
    const auto editable = paint (label);
    EXPECT_TRUE (colourIs (editable.getPixelAt (30, 10), juce::Colours::red));
    // The outline may be blended with the background at the edge, so only a lower bound on blue is
    // checked.
    EXPECT_GT (editable.getPixelAt (30, 0).getBlue(), 100);
    // Rounded: the very corner keeps the background.
    EXPECT_TRUE (colourIs (editable.getPixelAt (0, 0), sentinel, 40));
}

// Four W glyphs give solid text pixels. A non-editable label draws no background, so the text is
// the only thing measured.
TEST_F (LabelDrawing, DisabledTextIsDimmed)
{
    juce::Label label ({}, "WWWW");
    label.setBounds (0, 0, 80, 20);

    const auto enabled = paint (label, juce::Colours::black);
    label.setEnabled (false);
    const auto disabled = paint (label, juce::Colours::black);

    EXPECT_GT (brightestRed (enabled, { 0, 0, 80, 20 }), 240);
    EXPECT_LE (brightestRed (disabled, { 0, 0, 80, 20 }), 130);
}

//==============================================================================
using ComboBoxDrawing = DrawingTest;

// Both renders pass the same arguments, with the button area at x 96, 24 wide. Only the box's
// enabled flag changes, so any difference comes from the disabled state.
TEST_F (ComboBoxDrawing, FaceOutlineArrowAndDisabledOpacity)
{
    juce::ComboBox box;
    box.setBounds (0, 0, 120, 24);

    const auto render = [&]
    {
        auto image = canvas (120, 24, juce::Colours::black);
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, 120, 24, false, 96, 0, 24, 24, box);
        return image;
    };

    const auto enabled = render();
    EXPECT_TRUE (colourIs (enabled.getPixelAt (40, 12), juce::Colour (0xff1d1d1b)));
    EXPECT_LT (red (enabled, 0, 12), 0x30);                                       // inset by the outline thickness
    EXPECT_GT (red (enabled, 40, 1), 0x50);                                       // outline
    EXPECT_GT (red (enabled, 104, 11), 0xf0);                                     // arrow: X = 92, tip at (104, 15.1)

    box.setEnabled (false);
    const auto disabled = render();
    // Disabled, the face is darker and the arrow's red falls between 0x70 and 0x90, matching
    // drawing at reduced opacity over black.
    EXPECT_TRUE (colourIs (disabled.getPixelAt (40, 12), juce::Colour (0xff0e0e0e)));
    EXPECT_LT (red (disabled, 104, 11), 0x90);
    EXPECT_GT (red (disabled, 104, 11), 0x70);
}

//==============================================================================
using TabDrawing = DrawingTest;

// A minimum scale factor of 1.0 keeps the bar from shrinking the tabs below their best widths.
TEST_F (TabDrawing, FrontTabFillBackTabFillAndDisabledTab)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setMinimumTabScaleFactor (1.0);
    // The colours passed here do not decide the fill. fillTabButtonShape uses one fixed colour for
    // the front tab and another for the rest.
    bar.addTab ("System", selectedTabColour, -1);
    bar.addTab ("Audio", juce::Colour (0xff787878), -1);
    bar.addTab ("Other", juce::Colour (0xff787878), -1);
    bar.setBounds (0, 0, 500, 33);
    bar.setCurrentTabIndex (0, false);
    bar.getTabButton (2)->setEnabled (false);

    const auto image = paint (bar);

    // Samples the pixel two rows below the top of a tab's bounds, at its horizontal centre.
    const auto top = [&] (int index)
    {
        const auto b = bar.getTabButton (index)->getBounds();
        return image.getPixelAt (b.getCentreX(), b.getY() + 2);
    };

    EXPECT_TRUE (colourIs (top (0), juce::Colour (0xff141414)));
    EXPECT_TRUE (colourIs (top (1), juce::Colour (0xff787878)));
    EXPECT_TRUE (colourIs (top (2), sentinel)) << "a disabled tab at the top has no shape";

    // The shape ends 5 pixels above the bar's bottom.
    const auto front = bar.getTabButton (0)->getBounds();
    // getBottom is one past the last row, so bottom - 6 is the last row of the shape and bottom -
    // 3 falls in the empty band below it.
    EXPECT_TRUE (colourIs (image.getPixelAt (front.getCentreX(), front.getBottom() - 6), juce::Colour (0xff141414)));
    EXPECT_TRUE (colourIs (image.getPixelAt (front.getCentreX(), front.getBottom() - 3), sentinel));
}

// Each tab is made the front tab before it is sampled. The tab without an icon must show only the
// plain front fill at the pixel where the icon would be.
TEST_F (TabDrawing, OnlySystemAndAudioTabsHaveIcons)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setMinimumTabScaleFactor (1.0);
    bar.addTab ("System", selectedTabColour, -1);
    bar.addTab ("Other", selectedTabColour, -1);
    bar.setBounds (0, 0, 400, 33);

    // The icon is drawn at (9, 4) for tabs at least 60 long; the monitor's
    // top edge crosses icon pixel (10, 3), so tab pixel (19, 7). The text
    // starts at 36.5, so no glyph reaches there.
    const auto iconPixel = [&] (int index)
    {
        // Selecting the sampled tab puts both tabs on the same front fill, so only the icon can
        // make them differ.
        bar.setCurrentTabIndex (index, false);
        const auto image = paint (bar);
        const auto b = bar.getTabButton (index)->getBounds();
        return image.getPixelAt (b.getX() + 19, b.getY() + 7);
    };

    EXPECT_GT (iconPixel (0).getRed(), 0xa0);
    EXPECT_TRUE (colourIs (iconPixel (1), juce::Colour (0xff141414)));
}

// Draws a 10-pixel square path through fillTabButtonShape, so the centre pixel shows the fill
// alone. The toggle state picks the colour, and the tab's red colour is never used.
TEST_F (TabDrawing, FillTabButtonShapeUsesTheTwoFixedColours)
{
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.addTab ("Audio", juce::Colours::red, -1);
    auto* button = bar.getTabButton (0);

    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);

    for (const auto front : { true, false })
    {
        // The tab button's toggle state is what marks it as the front tab.
        button->setToggleState (front, juce::dontSendNotification);
        auto image = canvas (10, 10);
        {
            juce::Graphics g (image);
            lookAndFeel.fillTabButtonShape (*button, g, square, false, false);
        }
        EXPECT_TRUE (colourIs (image.getPixelAt (5, 5), juce::Colour (front ? 0xff141414 : 0xff787878))) << front;
    }
}

//==============================================================================
using ScrollbarDrawing = DrawingTest;

// drawScrollbar receives the thumb start and size in pixels along the 200-pixel vertical track.
TEST_F (ScrollbarDrawing, TrackThumbAndPressedThumb)
{
    juce::ScrollBar bar (true);
    bar.setBounds (0, 0, 18, 200);

    const auto render = [&] (int thumbStart, int thumbSize, bool down)
    {
        auto image = canvas (18, 200);
        juce::Graphics g (image);
        lookAndFeel.drawScrollbar (g, bar, 0, 0, 18, 200, true, thumbStart, thumbSize, false, down);
        return image;
    };

    const auto normal = render (40, 60, false);
    EXPECT_TRUE (colourIs (normal.getPixelAt (9, 150), juce::Colour (0xff1d1d1d)));
    // The pixel at x 0 sits on the track's edge. A tolerance of 40 lets a blended outline still
    // match.
    EXPECT_TRUE (colourIs (normal.getPixelAt (0, 100), juce::Colour (0xff646464), 40));
    // y 50 lies inside the thumb, which spans y 40 to 100, and its red must fall in a narrow band.
    EXPECT_GT (red (normal, 4, 50), 0x50);
    EXPECT_LT (red (normal, 4, 50), 0x5c);

    // Grip: three 1-pixel bars 4 pixels apart around the thumb's centre at 70.
    EXPECT_LT (red (normal, 9, 70), red (normal, 9, 72));

    const auto pressed = render (40, 60, true);
    // Pressing must darken the thumb by more than 10 in red.
    EXPECT_LT (red (pressed, 4, 50), red (normal, 4, 50) - 10);

    // A thumb of size 0 leaves the track as it is apart from the grip.
    const auto empty = render (40, 0, false);
    // y 30 is above the thumb start at 40, so the track colour must be unchanged there.
    EXPECT_TRUE (colourIs (empty.getPixelAt (9, 30), juce::Colour (0xff1d1d1d)));
}

// Only directions 2 and 0 are drawn here. Each is checked at one pixel inside the triangle and one
// beyond it.
TEST_F (ScrollbarDrawing, ButtonArrowPointsByDirection)
{
    juce::ScrollBar bar (true);

    // Direction 2 points down: base at y 5.1, tip at (8, 10.7).
    auto down = canvas (16, 16, juce::Colours::black);
    {
        juce::Graphics g (down);
        lookAndFeel.drawScrollbarButton (g, bar, 16, 16, 2, true, false, false);
    }
    // (8, 6) lies just under the base, inside the triangle, and (8, 12) lies past the tip.
    EXPECT_GT (red (down, 8, 6), 200);
    EXPECT_LT (red (down, 8, 12), 50);

    // Direction 0 points up: tip at (8, 5.3), base at y 10.9; half opacity while pressed.
    auto up = canvas (16, 16, juce::Colours::black);
    {
        juce::Graphics g (up);
        lookAndFeel.drawScrollbarButton (g, bar, 16, 16, 0, true, false, true);
    }
    // (8, 4) lies above the tip. (8, 9) lies inside the triangle, and its red between 110 and 140
    // over black shows half opacity.
    EXPECT_LT (red (up, 8, 4), 50);
    EXPECT_GT (red (up, 8, 9), 110);
    EXPECT_LT (red (up, 8, 9), 140);
}

//==============================================================================
using ProgressBarDrawing = DrawingTest;

// drawProgressBar is given the value directly, so the bar's own progress variable stays 0
// throughout.
TEST_F (ProgressBarDrawing, FillFollowsTheProgress)
{
    double progress = 0.0;
    juce::ProgressBar bar (progress);
    bar.setBounds (0, 0, 200, 24);

    const auto render = [&] (double value)
    {
        auto image = canvas (200, 24);
        juce::Graphics g (image);
        lookAndFeel.drawProgressBar (g, bar, 200, 24, value, {});
        return image;
    };

    // A value of 0 and a negative value must both leave the track plain at x 20.
    for (const auto value : { 0.0, -1.0 })
        EXPECT_TRUE (colourIs (render (value).getPixelAt (20, 12), juce::Colour (0xffd6d6d6))) << value;

    const auto half = render (0.5);
    const auto filled = half.getPixelAt (20, 12);
    // At 0.5 the left half holds the fill, whose blue exceeds its red by more than 60. x 180 lies
    // past the half, so it still shows the track.
    EXPECT_GT (filled.getBlue(), filled.getRed() + 60) << "the blue tile";
    EXPECT_TRUE (colourIs (half.getPixelAt (180, 12), juce::Colour (0xffd6d6d6)));

    // The bar is the tile's height plus 2, centred: rows 3 to 20; outside it the background stays.
    EXPECT_TRUE (colourIs (half.getPixelAt (100, 1), sentinel));
}

//==============================================================================
using TreeViewDrawing = DrawingTest;

// The background passed to drawTreeviewPlusMinusBox decides the triangle colour: dark on white,
// light on the dark tree colour.
TEST_F (TreeViewDrawing, TriangleContrastsWithTheBackground)
{
    const auto render = [&] (juce::Colour background, bool open)
    {
        auto image = canvas (20, 20, background);
        juce::Graphics g (image);
        lookAndFeel.drawTreeviewPlusMinusBox (g, { 0.0f, 0.0f, 20.0f, 20.0f }, background, open, false);
        return image;
    };

    const juce::Rectangle<int> all (0, 0, 20, 20);

    EXPECT_LT (darkestRed (render (juce::Colours::white, true), all), 40);
    EXPECT_GT (brightestRed (render (juce::Colour (0xff1d1d1b), true), all), 215);

    const auto closed = brightestRed (render (juce::Colour (0xff1d1d1b), false), all);
    EXPECT_LT (closed, 120) << "a closed item's triangle has alpha 0.3";
    EXPECT_GT (closed, 50);
}

//==============================================================================
using TableHeaderDrawing = DrawingTest;

// Columns of 50 and 60 fill the 110-pixel header exactly, so the separator after the last column
// falls on x 109.
TEST_F (TableHeaderDrawing, LastSeparatorOnlyWithoutStretchToFit)
{
    juce::TableHeaderComponent header;
    header.addColumn ("A", 1, 50);
    header.addColumn ("B", 2, 60);
    header.setBounds (0, 0, 110, 20);

    const auto render = [&]
    {
        auto image = canvas (110, 20);
        juce::Graphics g (image);
        lookAndFeel.drawTableHeaderBackground (g, header);
        return image;
    };

    const auto fixed = render();
    // x 49 is the last pixel of column A, where its separator lies, and row 19 is the header's
    // bottom row.
    EXPECT_TRUE (colourIs (fixed.getPixelAt (49, 8), juce::Colour (0xff646464)));
    EXPECT_TRUE (colourIs (fixed.getPixelAt (109, 8), juce::Colour (0xff646464)));
    EXPECT_TRUE (colourIs (fixed.getPixelAt (80, 19), juce::Colour (0xff646464)));

    // With stretch-to-fit on and the columns resized to the full width, the separator after the
    // last column must vanish. The tolerance of 8 in the negative check demands a clear difference
    // from the separator colour.
    header.setStretchToFitActive (true);
    header.resizeAllColumnsToFit (110);
    const auto stretched = render();
    // getColumnWidth (1) - 1 is the last pixel of the first column, wherever the resize moved it.
    EXPECT_TRUE (colourIs (stretched.getPixelAt (header.getColumnWidth (1) - 1, 8), juce::Colour (0xff646464)));
    EXPECT_FALSE (colourIs (stretched.getPixelAt (109, 8), juce::Colour (0xff646464), 8));
}
