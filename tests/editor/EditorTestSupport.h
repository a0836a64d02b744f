#pragma once

#include "core/InterfaceTexts.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace editor_testing
{
/** Makes the English or German interface texts current; clears the table again when it goes. */
class ScopedInterfaceTexts
{
public:
    explicit ScopedInterfaceTexts (const juce::String& displayLanguage) { loadInterfaceTexts (displayLanguage); }
    ~ScopedInterfaceTexts() { juce::LocalisedStrings::setCurrentMappings (nullptr); }

    /** Switches to the other table while in scope. */
    void use (const juce::String& displayLanguage) { loadInterfaceTexts (displayLanguage); }
};

/** Paints the component with its children into a fresh transparent image. */
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** Paints one state of a button into a fresh transparent image. */
template <typename ButtonType>
juce::Image renderButton (ButtonType& button, bool over, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintButton (g, over, down);
    return image;
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    if (std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
        && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true).toStdString()
                                         << " is not " << expected.toDisplayString (true).toStdString();
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** The bounding box of the pixels whose red channel is above the threshold. */
inline juce::Rectangle<int> brightArea (const juce::Image& image, int threshold)
{
    juce::Rectangle<int> area;
    bool any = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getRed() > threshold)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                area = any ? area.getUnion (pixel) : pixel;
                any = true;
            }

    return area;
}

/** The highest red value in the area. */
inline int brightestRed (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, (int) image.getPixelAt (x, y).getRed());

    return best;
}
} // namespace editor_testing
