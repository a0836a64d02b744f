/*
 * Paints a decorative frame around the editor and lets every mouse click pass through it. Each
 * paint picks one of four embedded frame pictures by width and orientation. Corners are copied at
 * a fixed size and edges are stretched between them, over a dark inner fill, with the logo centred
 * at the bottom. The component keeps no state; the only order is fill, frame pieces, then logo on
 * top.
 */
#include "FrameComponent.h"

#include <LinveroBinaryData.h>

namespace
{
/** Draws one piece of the frame picture scaled into its place; pieces with no area are left out. */
void drawPiece (juce::Graphics& g, const juce::Image& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh)
{
    if (dw > 0 && dh > 0 && sw > 0 && sh > 0)
        g.drawImage (image, dx, dy, dw, dh, sx, sy, sw, sh);
}
} // namespace

FrameComponent::FrameComponent()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    setInterceptsMouseClicks (false, false);
}

FrameComponent::~FrameComponent() = default;

juce::Image FrameComponent::getFrameImage (int width, int height)
{
    using namespace LinveroBinaryData;

    // For example, 700×400 uses the large landscape picture and 500×300 the small one. 220×350 is
    // portrait and not above 350 wide, so it uses the small portrait picture.
    if (width > height)
        return width > 600 ? juce::ImageCache::getFromMemory (frame_large_landscape_png, frame_large_landscape_pngSize)
                           : juce::ImageCache::getFromMemory (frame_small_landscape_png, frame_small_landscape_pngSize);

    return width > 350 ? juce::ImageCache::getFromMemory (frame_large_portrait_png, frame_large_portrait_pngSize)
                       : juce::ImageCache::getFromMemory (frame_small_portrait_png, frame_small_portrait_pngSize);
}

juce::Image FrameComponent::getLogoImage()
{
    return juce::ImageCache::getFromMemory (LinveroBinaryData::logo_png, LinveroBinaryData::logo_pngSize);
}

void FrameComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (juce::Colour (0xff0e0e0e));
    // The dark fill is inset 16 pixels on three sides and 40 at the bottom, where the taller
    // bottom pieces go; a small size clamps it to zero.
    g.fillRect (16, 16, juce::jmax (0, w - 32), juce::jmax (0, h - 56));

    const auto image = getFrameImage (w, h);
    const auto iw = image.getWidth();
    const auto ih = image.getHeight();
    // W and H are the size inside a 3-pixel margin on each side. The logo and the bottom-edge
    // split are placed from them.
    const auto W = w - 6;
    const auto H = h - 6;

    // Corners
    drawPiece (g, image, 3, 3, 16, 16, 0, 0, 16, 16);
    drawPiece (g, image, w - 19, 3, 16, 16, iw - 16, 0, 16, 16);
    // The bottom corners are 40 pixels tall, against 16 at the top.
    drawPiece (g, image, 3, h - 43, 16, 40, 0, ih - 40, 16, 40);
    drawPiece (g, image, w - 19, h - 43, 16, 40, iw - 16, ih - 40, 16, 40);

    // Edges; the bottom edge in two halves so that its middle stays under the logo.
    drawPiece (g, image, 3, 19, 16, h - 62, 0, 16, 16, ih - 56);
    drawPiece (g, image, w - 19, 19, 16, h - 62, iw - 16, 16, 16, ih - 56);
    drawPiece (g, image, 19, 3, W - 32, 16, 16, 0, iw - 32, 16);
    // Each half of the bottom edge maps to its own half of the picture, so the picture's middle
    // stays at the split under the logo however wide the frame is.
    drawPiece (g, image, 19, h - 43, W / 2 - 16, 40, 16, ih - 40, iw / 2 - 16, 40);
    drawPiece (g, image, W / 2 + 3, h - 43, W / 2 - 15, 40, iw / 2, ih - 40, iw / 2 - 15, 40);

    const auto logo = getLogoImage();
    // The logo is centred on W / 2 + 3, the frame's centre, with its bottom 4 pixels above H.
    g.drawImageAt (logo, W / 2 - logo.getWidth() / 2 + 3, H - logo.getHeight() - 4);
}
