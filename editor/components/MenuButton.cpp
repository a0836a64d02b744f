/*
 * A push button that paints a rounded vertical gradient face, the translated text of its key, and
 * a radial glow while pressed or pointed at. The key is stored so that setTextKey can swap the
 * text later.
 */
#include "MenuButton.h"

MenuButton::MenuButton() : MenuButton (juce::String())
{
}

MenuButton::MenuButton (const juce::String& key)
    : juce::Button (juce::String()),
      textColour (0xffffffff),
      justification (juce::Justification::centred),
      textKey (key)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    setSize (140, 28);
    setButtonText (juce::translate (textKey));
}

MenuButton::~MenuButton() = default;

void MenuButton::setTextKey (const juce::String& key)
{
    textKey = key;
    setButtonText (juce::translate (key));
}

void MenuButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    const juce::Colour dark (0xff4a4a4a), light (0xff585c5e);
    // A disabled button gets a flat face and grey text. A pressed one gets a reversed gradient and
    // a faint glow. A hovered one keeps its face and gets a stronger glow. Disabled is checked
    // first, so it wins over the other two states.
    juce::Colour top = light, bottom = dark, labelColour = textColour;
    juce::uint32 glowCentre = 0;

    if (! isEnabled())
    {
        top = dark;
        labelColour = juce::Colour (0xffd3d3d3);
    }
    else if (shouldDrawButtonAsDown)
    {
        top = dark;
        bottom = light;
        glowCentre = 0x16a7a7a7;
        labelColour = juce::Colour (0xffd3d3d3);
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        glowCentre = 0x26a7a7a7;
        labelColour = juce::Colours::white;
    }

    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, h, false));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 2.5f);

    g.setColour (labelColour);
    g.setFont (juce::Font (15.0f));

    // A 28-wide button turns vertical once it is taller than 53.2. The text box then swaps width
    // and height, because after the quarter turn x runs down the button.
    if (h > 1.9f * w)
    {
        // Text from top to bottom; the rotation stays for the rest of the painting.
        g.addTransform (juce::AffineTransform::rotation (1.5707964f).translated (w, 0.0f));
        g.drawText (getButtonText(), juce::Rectangle<int> (5, 0, getHeight() - 20, getWidth()), justification, true);
    }
    else
    {
        g.drawText (getButtonText(), juce::Rectangle<int> (5, 0, getWidth() - 10, getHeight()), justification, true);
    }

    // A zero glowCentre marks the plain state, which has no glow pass.
    if (glowCentre != 0)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (glowCentre), w / 2.0f, h / 2.0f,
                                                 juce::Colour (0x00000000), 0.0f, 0.0f, true));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.5f);
    }
}
