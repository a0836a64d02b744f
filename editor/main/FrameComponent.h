#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The decorative frame around the editor's content: a dark inner fill, a
    frame drawn in nine pieces from one of four embedded pictures (chosen by
    the component's size and orientation), and the logo at the bottom centre.

    It never takes mouse clicks, neither for itself nor for its children.

    Threads: message thread only.
*/
class FrameComponent : public juce::Component
{
public:
    FrameComponent();
    ~FrameComponent() override;

    void paint (juce::Graphics& g) override;

    /** The frame picture used at the given size: landscape when wider than
        high (large above 600 wide), else portrait (large above 350 wide). */
    static juce::Image getFrameImage (int width, int height);

    /** The logo drawn at the bottom centre. */
    static juce::Image getLogoImage();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameComponent)
};
