/*
 * Checks how StatusImageButton paints compared with JUCE's ImageButton. Each test renders buttons
 * through renderButton and compares the results with sameImage. When enabled, the status button
 * must match a plain button with the same images, opacity and overlay in every over and down
 * state. When disabled, it must keep showing its normal image at full strength in every state.
 * With no images at all, a disabled status button must leave every pixel transparent.
 */
#include "editor/EditorTestSupport.h"
#include "editor/main/StatusImageButton.h"

#include <LinveroBinaryData.h>

using namespace editor_testing;

namespace
{
// Decodes the embedded binary data into an image through JUCE's image cache.
juce::Image picture (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

/** JUCE's image button, its painting opened to the test. */
struct PlainImageButton : public juce::ImageButton
{
    using juce::ImageButton::ImageButton;
    using juce::ImageButton::paintButton;
};

/** The editor's image options: not resized to the image, scaled with its proportions kept, opaque, no overlay. */
void setEditorImages (juce::ImageButton& button, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
{
    // A fully transparent overlay, so no tint is laid over any of the three images.
    const juce::Colour none (0x00000000);
    // In JUCE's order these are: do not resize the button to the image, rescale the images when
    // the button's size changes, keep proportions, full opacity with no overlay for normal, over
    // and down, and a hit-test alpha threshold of 0.
    button.setImages (false, true, true, normal, 1.0f, none, over, 1.0f, none, down, 1.0f, none, 0.0f);
}
} // namespace

TEST (StatusImageButton, DisabledShowsItsNormalImageAsAnEnabledButtonDoes)
{
    using namespace LinveroBinaryData;
    const auto normal = picture (device_no_device_normal_png, device_no_device_normal_pngSize);
    const auto over = picture (device_no_device_over_png, device_no_device_over_pngSize);
    const auto down = picture (device_no_device_down_png, device_no_device_down_pngSize);

    struct Case
    {
        const char* name;
        int width, height;
    };

    // The square cases fill the button exactly, while the wide and high ones leave empty bands
    // because proportions are kept, so the equality also covers where the picture is placed.
    const Case cases[] = { { "the editor's 41 x 41", 41, 41 }, { "twice as large", 82, 82 }, { "wide", 82, 41 }, { "high", 41, 70 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        PlainImageButton enabledPlain ("plain");
        setEditorImages (enabledPlain, normal, over, down);
        enabledPlain.setSize (c.width, c.height);
        // The reference is an enabled plain button that is neither hovered nor pressed, which
        // shows only its normal image.
        const auto expected = renderButton (enabledPlain, false, false);

        StatusImageButton status ("status");
        setEditorImages (status, normal, over, down);
        status.setSize (c.width, c.height);
        status.setEnabled (false);

        // All four over/down combinations must give the same picture, so a disabled status button
        // shows neither hover nor press.
        for (const auto isOver : { false, true })
            for (const auto isDown : { false, true })
                EXPECT_TRUE (sameImage (renderButton (status, isOver, isDown), expected)) << "over " << isOver << ", down " << isDown;

        // JUCE's own disabled image button fades the picture.
        PlainImageButton disabledPlain ("plain");
        setEditorImages (disabledPlain, normal, over, down);
        disabledPlain.setSize (c.width, c.height);
        disabledPlain.setEnabled (false);
        // The plain disabled button must differ from the reference, which shows that sameImage
        // notices the fading and that the status button's match above means something.
        EXPECT_FALSE (sameImage (renderButton (disabledPlain, false, false), expected));
    }
}

TEST (StatusImageButton, EnabledDrawsAsAnImageButton)
{
    using namespace LinveroBinaryData;
    const auto normal = picture (device_routing_off_normal_png, device_routing_off_normal_pngSize);
    const auto over = picture (device_routing_off_over_png, device_routing_off_over_pngSize);
    const auto down = picture (device_routing_off_down_png, device_routing_off_down_pngSize);

    struct Case
    {
        const char* name;
        float opacity;
        juce::Colour overlay;
    };

    // The second set shows that the enabled button keeps JUCE's opacity and overlay.
    const Case cases[] = { { "the editor's options", 1.0f, juce::Colour (0x00000000) },
                           { "faded with an overlay", 0.5f, juce::Colour (0x4cff0000) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlainImageButton plain ("plain");
        StatusImageButton status ("status");

        // Both buttons receive identical images, opacity, overlay and size, so any difference in
        // output comes from the button classes alone.
        for (auto* button : std::initializer_list<juce::ImageButton*> { &plain, &status })
        {
            button->setImages (false, true, true, normal, c.opacity, c.overlay, over, c.opacity, c.overlay, down, c.opacity, c.overlay, 0.0f);
            button->setSize (41, 41);
        }

        // Each over/down state is compared with the plain button in that same state, rather than
        // with one fixed reference.
        for (const auto isOver : { false, true })
            for (const auto isDown : { false, true })
                EXPECT_TRUE (sameImage (renderButton (status, isOver, isDown), renderButton (plain, isOver, isDown)))
                    << "over " << isOver << ", down " << isDown;
    }
}

TEST (StatusImageButton, DisabledWithoutImagesDrawsNothing)
{
    StatusImageButton status ("status");
    status.setSize (41, 41);
    status.setEnabled (false);

    // With no images set there is nothing to draw, so every pixel of the rendered 41 x 41 area
    // must keep alpha 0.
    const auto image = renderButton (status, false, false);

    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}
