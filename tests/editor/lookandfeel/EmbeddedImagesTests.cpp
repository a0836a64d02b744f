/*
 * Checks every embedded PNG resource against a table of expected pixel sizes and PNG colour types.
 * Each ImageCase row comes from a macro that pastes the resource name into the generated data and
 * size symbols, so adding an image means adding one table row. The first test reads the raw header
 * bytes and then decodes each image through JUCE's image cache. The second compares five
 * device-button images pixel by pixel, picked by their index in the table. The third checks the
 * corners and edge midpoints of the frame images for transparency.
 */
#include <LinveroBinaryData.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
// The enumerator values are the PNG IHDR colour-type byte itself, so a case's type can be compared
// directly with byte 25 of the file.
enum class PngColourType
{
    rgb = 2,
    palette = 3,
    rgba = 6
};

struct ImageCase
{
    const char* name;
    const char* data;
    int size;
    int width, height;
    PngColourType type;
};

// Stringises the name for the trace message and pastes it into the generated _png and _pngSize
// symbols, so a misspelt name fails to compile.
#define LINVERO_IMAGE(name, w, h, type) \
    ImageCase { #name, LinveroBinaryData::name##_png, LinveroBinaryData::name##_pngSize, w, h, PngColourType::type }

const ImageCase imageCases[] = {
    LINVERO_IMAGE (device_no_device_normal, 41, 41, rgba),
    LINVERO_IMAGE (device_no_device_over, 41, 41, rgba),
    LINVERO_IMAGE (device_no_device_down, 41, 41, rgba),
    LINVERO_IMAGE (device_format_not_supported, 41, 41, rgba),
    LINVERO_IMAGE (device_routing_off_normal, 41, 41, rgba),
    LINVERO_IMAGE (device_routing_off_over, 41, 41, rgba),
    LINVERO_IMAGE (device_routing_off_down, 41, 41, rgba),
    LINVERO_IMAGE (device_routing_on_normal, 41, 41, rgba),
    LINVERO_IMAGE (device_routing_on_over, 41, 41, rgba),
    LINVERO_IMAGE (device_routing_on_down, 41, 41, rgba),
    LINVERO_IMAGE (device_busy, 41, 41, rgba),
    LINVERO_IMAGE (settings_normal, 41, 41, rgba),
    LINVERO_IMAGE (settings_over, 41, 41, rgba),
    LINVERO_IMAGE (settings_down, 41, 41, rgba),
    LINVERO_IMAGE (bottom_line, 62, 2, rgba),
    LINVERO_IMAGE (frame_small_portrait, 292, 524, palette),
    LINVERO_IMAGE (frame_large_portrait, 500, 844, palette),
    LINVERO_IMAGE (frame_small_landscape, 500, 316, palette),
    LINVERO_IMAGE (frame_large_landscape, 820, 524, palette),
    LINVERO_IMAGE (logo, 66, 27, rgba),
    LINVERO_IMAGE (menu_frame, 400, 520, rgba),
    LINVERO_IMAGE (tab_system_normal, 21, 21, rgba),
    LINVERO_IMAGE (tab_system_over, 21, 21, rgba),
    LINVERO_IMAGE (tab_system_down, 21, 21, rgba),
    LINVERO_IMAGE (tab_audio_normal, 21, 21, rgba),
    LINVERO_IMAGE (tab_audio_over, 21, 21, rgba),
    LINVERO_IMAGE (tab_audio_down, 21, 21, rgba),
    LINVERO_IMAGE (window_close, 21, 25, rgba),
    LINVERO_IMAGE (window_minimise, 21, 25, rgba),
    LINVERO_IMAGE (alert_question, 64, 64, rgba),
    LINVERO_IMAGE (alert_warning, 64, 59, rgba),
    LINVERO_IMAGE (alert_info, 64, 64, rgba),
    LINVERO_IMAGE (progress_tile, 20, 16, rgb),
};

#undef LINVERO_IMAGE

// Assembles four bytes most-significant first, as PNG stores IHDR width and height; for example
// the bytes 00 00 01 F4 give 500.
int readBigEndian32 (const char* p)
{
    // Reading through unsigned char stops bytes of 0x80 and above from sign-extending where plain
    // char is signed.
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return (int) (((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) | b[3]);
}
} // namespace

TEST (EmbeddedImages, EveryImageDecodesWithItsSizeAndFormat)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE (c.name);

        // The PNG header: signature, then the IHDR chunk with width, height, bit depth and colour type.
        ASSERT_GT (c.size, 33);
        EXPECT_EQ (juce::MemoryBlock (c.data, 8), juce::MemoryBlock ("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ (juce::String (c.data + 12, 4), "IHDR");
        // IHDR data starts at offset 16, after the 8-byte signature, the 4-byte chunk length and
        // the 4-byte chunk type: width at 16, height at 20, bit depth at 24 and colour type at 25.
        EXPECT_EQ (readBigEndian32 (c.data + 16), c.width);
        EXPECT_EQ (readBigEndian32 (c.data + 20), c.height);
        EXPECT_EQ ((int) (unsigned char) c.data[24], 8) << "bit depth";
        EXPECT_EQ ((int) (unsigned char) c.data[25], (int) c.type) << "colour type";

        const auto image = juce::ImageCache::getFromMemory (c.data, c.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        // Only the rgb case is expected to decode without alpha; palette images must still decode
        // with an alpha channel, which the frame test below depends on.
        EXPECT_EQ (image.hasAlphaChannel(), c.type != PngColourType::rgb);
    }
}

TEST (EmbeddedImages, DeviceStatesLookDifferent)
{
    // Indices 0, 3, 4, 7 and 10 are no_device_normal, format_not_supported, routing_off_normal,
    // routing_on_normal and busy, so reordering the table changes what is compared.
    const ImageCase* states[] = { &imageCases[0], &imageCases[3], &imageCases[4], &imageCases[7], &imageCases[10] };

    for (auto* a : states)
    {
        for (auto* b : states)
        {
            if (a == b)
                continue;

            const auto imageA = juce::ImageCache::getFromMemory (a->data, a->size);
            const auto imageB = juce::ImageCache::getFromMemory (b->data, b->size);
            auto differing = 0;

            // The fixed 41 by 41 loop relies on every chosen state being 41x41 as the table
            // asserts.
            for (int y = 0; y < 41; ++y)
                for (int x = 0; x < 41; ++x)
                    if (std::abs (imageA.getPixelAt (x, y).getBrightness() - imageB.getPixelAt (x, y).getBrightness()) > 0.15f
                        || std::abs (imageA.getPixelAt (x, y).getHue() - imageB.getPixelAt (x, y).getHue()) > 0.1f)
                        ++differing;

            // At least 61 of the 1681 pixels must differ clearly in brightness or hue; every
            // ordered pair is visited, so each pair is checked in both directions.
            EXPECT_GT (differing, 60) << a->name << " vs " << b->name;
        }
    }
}

TEST (EmbeddedImages, FramesAreTransparentOnlyOutsideTheirRoundedCorners)
{
    for (const auto& c : imageCases)
    {
        // Selects the four palette frames plus menu_frame, which is rgba but shaped the same way.
        if (c.type != PngColourType::palette && juce::String (c.name) != "menu_frame")
            continue;

        SCOPED_TRACE (c.name);
        const auto image = juce::ImageCache::getFromMemory (c.data, c.size);

        // Opposite corners must be fully transparent and three edge midpoints fully opaque, which
        // holds only if the transparency is confined to rounded corners.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (c.width - 1, c.height - 1).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (c.width / 2, 0).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (0, c.height / 2).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (c.width / 2, c.height - 1).getAlpha(), 255);
    }
}
