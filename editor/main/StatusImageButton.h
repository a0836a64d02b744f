#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An image button whose pictures show a status, such as the editor's device
    button.

    While enabled it draws exactly as juce::ImageButton. While disabled, where
    JUCE fades the image to 30 % opacity, it draws its normal image as it is
    (scaled to fit with its proportions kept, as the editor sets its images;
    opacities and overlay colours are not applied), so that a state shown
    on a disabled button stays readable; the pictures for such states are
    drawn to look unavailable themselves.

    Threads: message thread only.
*/
class StatusImageButton : public juce::ImageButton
{
public:
    /** A button with the given component name and no images. */
    explicit StatusImageButton (const juce::String& name);
    ~StatusImageButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusImageButton)
};
