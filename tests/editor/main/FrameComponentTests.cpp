/*
 * Tests the frame component's choice among four embedded frame pictures by size and orientation,
 * the pictures' own pixel sizes, that the frame takes no clicks, and what a render of it paints:
 * the inner fill, the unscaled corner pieces, a transparent outer margin and the logo at the
 * bottom centre. The pictures come from the embedded binary data through JUCE's image cache. The
 * cache hands back the same image for the same data, and juce::Image equality compares shared
 * pixel data, so == checks which picture was chosen rather than how it looks.
 */
#include "editor/EditorTestSupport.h"
#include "editor/main/FrameComponent.h"

#include <LinveroBinaryData.h>

using namespace editor_testing;

namespace
{
// Decodes an embedded picture through the image cache, so repeated calls for the same data give an
// image that compares equal.
juce::Image embedded (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

TEST (FrameComponent, ImageChoiceBySizeAndOrientation)
{
    using namespace LinveroBinaryData;
    const auto smallPortrait = embedded (frame_small_portrait_png, frame_small_portrait_pngSize);
    const auto largePortrait = embedded (frame_large_portrait_png, frame_large_portrait_pngSize);
    const auto smallLandscape = embedded (frame_small_landscape_png, frame_small_landscape_pngSize);
    const auto largeLandscape = embedded (frame_large_landscape_png, frame_large_landscape_pngSize);

    // One size to try and the picture the frame must choose for it.
    struct Case
    {
        int w, h;
        juce::Image expected;
    };

    // The cases fix the switch points: width 350 against 351 in portrait, 600 against 601 in
    // landscape. An equal width and height counts as portrait (350 x 350), while one pixel wider
    // (351 x 350) is already landscape.
    const Case cases[] = {
        { 220, 350, smallPortrait },  { 350, 350, smallPortrait },  { 351, 400, largePortrait },
        { 400, 400, largePortrait },  { 600, 400, smallLandscape }, { 601, 400, largeLandscape },
        { 351, 350, smallLandscape }, { 1000, 200, largeLandscape },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (FrameComponent::getFrameImage (c.w, c.h) == c.expected) << c.w << " x " << c.h;

    // The embedded pictures' own sizes, so a replaced picture of another size fails here before it
    // shows in the paint tests.
    EXPECT_EQ (smallPortrait.getBounds(), juce::Rectangle<int> (0, 0, 292, 524));
    EXPECT_EQ (largePortrait.getBounds(), juce::Rectangle<int> (0, 0, 500, 844));
    EXPECT_EQ (smallLandscape.getBounds(), juce::Rectangle<int> (0, 0, 500, 316));
    EXPECT_EQ (largeLandscape.getBounds(), juce::Rectangle<int> (0, 0, 820, 524));
    EXPECT_EQ (FrameComponent::getLogoImage().getBounds(), juce::Rectangle<int> (0, 0, 66, 27));
}

TEST (FrameComponent, NeverTakesClicks)
{
    FrameComponent frame;
    frame.setSize (220, 350);
    bool self = true, children = true;
    // Both flags start true, so a false after the call comes from the frame itself.
    frame.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    // hitTest false as well, so a click anywhere over the frame goes to whatever lies beneath it.
    EXPECT_FALSE (frame.hitTest (100, 100));
}

TEST (FrameComponent, PaintsFillCornersAndLogo)
{
    struct Case
    {
        int w, h;
    };

    // Three sizes that pick three different pictures: small portrait, small landscape and large
    // portrait (400 is wider than 350).
    for (const auto& c : { Case { 220, 350 }, Case { 600, 400 }, Case { 400, 700 } })
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        FrameComponent frame;
        frame.setSize (c.w, c.h);
        const auto image = render (frame);
        const auto source = FrameComponent::getFrameImage (c.w, c.h);

        // Inner fill
        EXPECT_TRUE (colourNear (image.getPixelAt (c.w / 2, c.h / 3), juce::Colour (0xff0e0e0e), 0));
        // (20, 20) already lies inside the fill, close to the top-left corner.
        EXPECT_TRUE (colourNear (image.getPixelAt (20, 20), juce::Colour (0xff0e0e0e), 0));
        // Outside the frame's pieces nothing is painted.
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (c.w - 2, c.h - 2).getAlpha(), 0);

        // The top-left and bottom-right corners are copied unscaled.
        for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (8, 8), juce::Point<int> (15, 15) })
            EXPECT_TRUE (colourNear (image.getPixelAt (3 + p.x, 3 + p.y), source.getPixelAt (p.x, p.y), 1)) << p.toString();

        // The top-left 16 x 16 piece starts at (3, 3). The bottom-right 16 x 40 piece is taken
        // from the source's bottom-right corner and drawn with its right and bottom edges 3 pixels
        // inside; at 220 x 350 it starts at (201, 307).
        for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (8, 20), juce::Point<int> (15, 39) })
            EXPECT_TRUE (colourNear (image.getPixelAt (c.w - 19 + p.x, c.h - 43 + p.y),
                                     source.getPixelAt (source.getWidth() - 16 + p.x, source.getHeight() - 40 + p.y), 1))
                << p.toString();
    }
}

TEST (FrameComponent, LogoSitsAtTheBottomCentre)
{
    FrameComponent frame;
    frame.setSize (220, 350);
    // At 220 x 350 the 66 x 27 logo sits at x = (220 - 66) / 2 = 77 and y = 313, so its bottom
    // edge is at 340, 10 pixels above the frame's.
    const auto logo = FrameComponent::getLogoImage();

    // The logo alone, drawn at (77, 313) over the frame without it, gives the frame's picture.
    juce::Image expected (juce::Image::ARGB, 220, 350, true);
    {
        juce::Graphics g (expected);
        g.drawImageAt (logo, 77, 313);
    }

    const auto image = render (frame);
    int opaque = 0;

    for (int y = 0; y < logo.getHeight(); ++y)
    {
        for (int x = 0; x < logo.getWidth(); ++x)
        {
            const auto logoPixel = logo.getPixelAt (x, y);

            // Only fully opaque logo pixels must match exactly; partly transparent ones blend with
            // the frame beneath them.
            if (logoPixel.getAlpha() == 255)
            {
                ++opaque;
                ASSERT_EQ (image.getPixelAt (77 + x, 313 + y), logoPixel) << x << ", " << y;
            }
        }
    }

    // Guards against a logo with no opaque pixel, which would let the loop pass without checking
    // anything.
    EXPECT_GT (opaque, 0);
}

TEST (FrameComponent, TinySizesPaintWithoutTrouble)
{
    // Sizes below the frame pieces' own sizes, down to empty; the test passes as long as rendering
    // returns.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (10, 10), juce::Point<int> (40, 70) })
    {
        FrameComponent frame;
        frame.setSize (size.x, size.y);
        render (frame);
    }
}
