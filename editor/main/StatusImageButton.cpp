/*
 * Draws a status button: while disabled it draws the normal image at full opacity, scaled to fit
 * and centred; while enabled it leaves all drawing to juce::ImageButton.
 */
#include "StatusImageButton.h"

StatusImageButton::StatusImageButton (const juce::String& name)
    : juce::ImageButton (name)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
}

StatusImageButton::~StatusImageButton() = default;

void StatusImageButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (isEnabled())
    {
        juce::ImageButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto image = getNormalImage();

    // Nothing is drawn when there is no valid normal image.
    if (! image.isValid())
        return;

    // Placed as juce::ImageButton places a scaled image that keeps its proportions.
    const auto iw = image.getWidth(), ih = image.getHeight();
    // The smaller of the two ratios is used so that the whole image fits. For example, a 40 x 20
    // image in a 30 x 30 button scales by 0.75 to 30 x 15 and is drawn at 0, 7.
    const auto scale = juce::jmin ((float) getWidth() / (float) iw, (float) getHeight() / (float) ih);
    const auto w = juce::roundToInt ((float) iw * scale), h = juce::roundToInt ((float) ih * scale);
    g.drawImage (image, (getWidth() - w) / 2, (getHeight() - h) / 2, w, h, 0, 0, iw, ih);
}
