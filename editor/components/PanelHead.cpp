/*
 * The head button of a collapsible panel. It is a rounded bar whose face colour follows the open
 * or closed state, with a translated caption and a triangle arrow. Hovering or pressing adds soft
 * gradients. A brighter spot appears over the 45-pixel arrow zone when the mouse last moved there.
 * setExpanded and setTextColour only store values, so the owner must repaint after calling them.
 */
#include "PanelHead.h"

#include "editor/lookandfeel/NorlixLookAndFeel.h"

PanelHead::PanelHead (const juce::String& captionKey)
    : juce::Button (juce::String()),
      caption (captionKey),
      textColour (0xffffffff),
      headColour (0xff303030)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    setSize (140, 36);
}

PanelHead::~PanelHead() = default;

void PanelHead::setExpanded (bool shouldBeExpanded)
{
    expanded = shouldBeExpanded;
    // Until this is first called, the face keeps the colour set in the constructor.
    headColour = shouldBeExpanded ? panelHighlightColour : juce::Colour (0xff212121);
}

void PanelHead::setTextColour (juce::Colour newColour)
{
    textColour = newColour;
}

void PanelHead::setTooltip (const juce::String& key)
{
    tooltipKey = key;
    // The translation is taken once, here, so a later language change needs another call.
    juce::Button::setTooltip (juce::translate (key));
}

void PanelHead::mouseMove (const juce::MouseEvent& event)
{
    // Only the position is stored; the arrow-zone highlight follows it at the next repaint.
    lastMousePosition = event.getPosition();
}

void PanelHead::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    constexpr float corner = 4.0f;

    g.setColour (headColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    auto labelColour = textColour;

    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x16a7a7a7), w, 0.0f,
                                                 juce::Colour (0x00000000), w, h, true));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

        const auto shineTop = juce::Colour (shouldDrawButtonAsDown ? 0x09a7a7a7 : 0x06a7a7a7);
        const auto shineBottom = juce::Colour (shouldDrawButtonAsDown ? 0x055f5f5f : 0x025f5f5f);
        g.setGradientFill (juce::ColourGradient (shineTop, w / 2.0f, 0.0f, shineBottom, w / 2.0f, h, false));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

        if (! shouldDrawButtonAsDown && lastMousePosition.x > getWidth() - 45)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x22ffffff), w - 22.5f, h / 2.0f,
                                                     juce::Colour (0x00000000), w - 5.0f, h / 2.0f, true));
            g.fillRoundedRectangle (w - 45.0f, 0.0f, 45.0f, h, corner);
        }

        labelColour = juce::Colours::white;
    }

    g.setColour (labelColour);
    g.setFont (juce::Font (18.0f));
    // The caption is translated at each paint, so a language change shows up at the next repaint.
    g.drawText (juce::translate (caption), juce::Rectangle<float> (12.0f, 0.0f, w - 12.0f, h),
                juce::Justification::left, true);

    juce::Path arrow;

    // With h = 36, the open arrow has its tip at y 13.7 above a base at 20.5, so it points up. The
    // closed arrow mirrors this, with its tip at 22.3 below a base at 15.5.
    if (expanded)
        arrow.addTriangle (w - 22.5f, h - 0.62f * h, w - 15.5f, h - 0.43f * h, w - 29.5f, h - 0.43f * h);
    else
        arrow.addTriangle (w - 22.5f, 0.62f * h, w - 15.5f, 0.43f * h, w - 29.5f, 0.43f * h);

    g.fillPath (arrow);
}
