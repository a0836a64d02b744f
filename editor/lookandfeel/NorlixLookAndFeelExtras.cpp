// NorlixLookAndFeel: linear sliders, table headers, tree views, alert boxes,
// progress bars and the file browser's go-up button.

#include "NorlixLookAndFeel.h"

#include <LinveroBinaryData.h>

#include <cmath>

namespace
{
// Pixel distance between neighbouring step values at which a slider counts as discrete. At or
// above it, the track gets a tick mark and a value label at every step, and the thumb label drops
// its number. Below it, the slider gets one plain line with the minimum and maximum labels at its
// ends.
constexpr float discreteStepDistance = 35.0f;
// Stroke width shared by the track line and the tick marks.
constexpr float sliderLineThickness = 2.3f;

// Only these two styles count as vertical here; every other style, including the two-value and
// three-value vertical ones, is drawn with horizontal geometry.
bool isVerticalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical;
}

// Returns 0 for styles that are neither horizontal nor vertical, such as rotary ones, so the
// step-distance and tick code below gets a harmless number instead of calling getPositionOfValue
// on a non-linear slider.
float positionOf (const juce::Slider& slider, double value)
{
    return slider.isHorizontal() || slider.isVertical() ? slider.getPositionOfValue (value) : 0.0f;
}

// Rounds up so that a text box sized with this width is never narrower than the measured string.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

//==============================================================================
float NorlixLookAndFeel::getSliderStepDistance (const juce::Slider& slider)
{
    // Pixel distance covered by one interval, measured at the bottom of the range. For example, a
    // 0–4 range with interval 1 laid out along about 160 pixels gives about 40 pixels, which is
    // discrete. An interval of 0 gives 0, which is always continuous.
    const auto minimum = slider.getMinimum();
    return positionOf (slider, minimum + slider.getInterval()) - positionOf (slider, minimum);
}

juce::StringArray NorlixLookAndFeel::getSliderRangeTexts (const juce::Slider& slider)
{
    auto minText = juce::String (slider.getMinimum(), 0);
    auto maxText = juce::String (slider.getMaximum(), 0);
    const auto suffix = slider.getTextValueSuffix();

    // When the suffix ends in "samples" (in any case) and the minimum is exactly 1, the minimum
    // label gets " s" instead of the full suffix. For example, 1 to 100 with " samples" gives "1
    // s" and "100 samples". Any other non-empty suffix is appended unchanged.
    if (suffix.toLowerCase().endsWith ("samples") && slider.getMinimum() == 1.0)
        minText << " s";
    else if (suffix.isNotEmpty())
        minText << suffix;

    // The maximum label always takes the suffix as it is; an empty suffix adds nothing.
    maxText << suffix;
    return { minText, maxText };
}

juce::String NorlixLookAndFeel::getSliderThumbText (const juce::Slider& slider, bool discrete)
{
    auto suffix = slider.getTextValueSuffix();

    // In discrete mode the background already prints every step value under its tick, so the thumb
    // shows only the unit.
    if (discrete)
        return suffix;

    const auto value = slider.getValue();

    // Makes the unit singular at exactly 1, but only for these two exact spellings.
    // trimCharactersAtEnd removes every trailing 's', so " samples" becomes " sample".
    if ((suffix == " samples" || suffix == " Samples") && value == 1.0)
        suffix = suffix.trimCharactersAtEnd ("s");

    // The number uses the slider's own display precision; the range labels are formatted without
    // it.
    return juce::String (value, slider.getNumDecimalPlacesToDisplay()) + suffix;
}

//==============================================================================
void NorlixLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Non-bar styles are split into background and thumb. The calls are qualified, so they always
    // run this class's versions, even if a subclass overrides them.
    if (style != juce::Slider::LinearBar && style != juce::Slider::LinearBarVertical)
    {
        NorlixLookAndFeel::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        NorlixLookAndFeel::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto vertical = style == juce::Slider::LinearBarVertical;
    // The bar runs from the left edge to sliderPos when horizontal. When vertical it runs from
    // sliderPos down to the bottom, with one extra pixel. For example, x = 0 and sliderPos = 120
    // gives a 120-pixel-wide horizontal bar.
    const auto bar = vertical ? juce::Rectangle<float> ((float) x, sliderPos, (float) width, 1.0f + (float) height - sliderPos)
                              : juce::Rectangle<float> ((float) x, (float) y, sliderPos - (float) x, (float) height);

    auto base = slider.findColour (juce::Slider::thumbColourId);

    // A disabled bar is drawn at half saturation. All bars are then drawn at 80% alpha, so the
    // background shows through slightly.
    if (! slider.isEnabled())
        base = base.withMultipliedSaturation (0.5f);

    base = base.withMultipliedAlpha (0.8f);

    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    // The gradient spans from 0 to height in component coordinates, slightly brighter at the top
    // and darker at the bottom.
    g.setGradientFill (juce::ColourGradient (base.brighter (0.08f), 0.0f, 0.0f,
                                             base.darker (0.08f), 0.0f, (float) height, false));
    g.fillRect (bar);

    // A darker one-pixel line at sliderPos marks the current value across the full width or height
    // of the bar.
    g.setColour (base.darker (0.2f));

    if (vertical)
        g.fillRect (juce::Rectangle<float> ((float) x, sliderPos, (float) width, 1.0f));
    else
        g.fillRect (juce::Rectangle<float> (sliderPos, (float) y, 1.0f, (float) height));
}

void NorlixLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                    float, float, float,
                                                    const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Rounded to the nearest pixel here. The thumb truncates the same distance instead, so each of
    // the two decides the mode on its own.
    const auto step = juce::roundToInt (getSliderStepDistance (slider));
    // Enabled tracks use a fixed translucent white; disabled tracks take the look and feel's
    // popup-menu background colour.
    const auto lineColour = slider.isEnabled() ? juce::Colour (0xc3ffffff)
                                               : findColour (juce::PopupMenu::backgroundColourId);
    const auto vertical = isVerticalStyle (style);
    // Integer division, so an odd width or height puts the centre line on the lower whole pixel.
    const auto cx = (float) (x + width / 2);
    const auto cy = (float) (y + height / 2);

    g.setColour (lineColour);

    // Continuous mode: one line reaching 2 pixels past both ends of the slider bounds.
    if ((float) step < discreteStepDistance)
    {
        if (vertical)
            g.drawLine (cx, (float) y - 2.0f, cx, (float) (y + height) + 2.0f, sliderLineThickness);
        else
            g.drawLine ((float) x - 2.0f, cy, (float) (x + width) + 2.0f, cy, sliderLineThickness);

        // Vertical continuous sliders get no range labels.
        if (vertical)
            return;

        const auto texts = getSliderRangeTexts (slider);
        const auto font = g.getCurrentFont();
        const auto minWidth = textWidth (font, texts[0]);
        const auto maxWidth = textWidth (font, texts[1]);

        // The labels sit 4 pixels below the line and are drawn only if both fit side by side. For
        // example, labels 20 and 30 pixels wide fit on a 200-pixel slider but not on a 45-pixel
        // one.
        if (minWidth + maxWidth < width)
        {
            // The ±2 pixel offsets line the label edges up with the line's overhang at each end.
            g.drawText (texts[0], x - 2, (int) cy + 4, minWidth, 20, juce::Justification::left, true);
            g.drawText (texts[1], x + width - maxWidth + 2, (int) cy + 4, maxWidth, 20, juce::Justification::right, true);
        }

        return;
    }

    const auto minimum = slider.getMinimum();
    const auto maximum = slider.getMaximum();
    const auto interval = slider.getInterval();
    const auto pMin = positionOf (slider, minimum);
    const auto pMax = positionOf (slider, maximum);

    // Discrete mode: the track runs from the minimum to the maximum position and overhangs each by
    // 7 pixels, which is the half-length of a tick, so the outer ticks do not stick out past the
    // line.
    if (vertical)
        g.drawLine (cx, pMin - 7.0f, cx, pMax + 7.0f, sliderLineThickness);
    else
        g.drawLine (pMin - 7.0f, cy, pMax + 7.0f, cy, sliderLineThickness);

    // The loop below advances by the interval and only ends for a positive one.
    if (interval <= 0.0)
        return;

    // Visits every step value while it stays below maximum + interval, which keeps the maximum
    // even if sums drift slightly. For example, 0 to 2 with interval 0.5 visits 0, 0.5, 1, 1.5 and
    // 2, then stops at 2.5.
    for (int i = 0;; ++i)
    {
        const auto value = minimum + interval * i;

        if (! (value < maximum + interval))
            break;

        const auto p = (int) positionOf (slider, value);

        if (! vertical)
        {
            const juce::String text (value, 0);
            const auto n = text.length();
            // The label box allows 10 pixels per character and is centred on the tick. For
            // example, "10" gets a 20-pixel box from p − 10 to p + 10.
            g.drawText (text, p - 5 * n, (int) cy + 4, 10 * n, 20, juce::Justification::centredTop, true);
        }

        // The tick is dark grey. The colour is then set back to the line colour so that the next
        // step's label is drawn in it.
        g.setColour (juce::Colour (0xff5b5b5b));

        if (vertical)
            g.drawLine (cx, (float) p - 7.0f, cx, (float) p + 7.0f, sliderLineThickness);
        else
            g.drawLine ((float) p - 7.0f, cy, (float) p + 7.0f, cy, sliderLineThickness);

        g.setColour (lineColour);
    }
}

void NorlixLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                               float sliderPos, float, float,
                                               const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Truncates the step distance, whereas the background rounds it.
    const auto discrete = (float) (int) getSliderStepDistance (slider) >= discreteStepDistance;
    const auto vertical = isVerticalStyle (style);
    // The thumb centre follows sliderPos along the track and sits mid-way across it.
    const auto cx = vertical ? (float) x + 0.5f * (float) width : sliderPos;
    const auto cy = vertical ? sliderPos : (float) y + 0.5f * (float) height;

    if (slider.isEnabled())
    {
        const auto hovered = slider.isMouseOverOrDragging();
        const juce::Colour top (hovered ? 0xff666666 : 0xff444444);
        const juce::Colour bottom (hovered ? 0xffffffff : 0xffdddddd);
        const juce::Colour rim (hovered ? 0xffffffff : 0xfff3f3f3);

        // A soft shadow: a radial gradient from translucent black at the centre to transparent at
        // a 12-pixel radius, filled over a 24-pixel circle.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xaa000000), cx, cy,
                                                 juce::Colour (0x00000000), cx, cy + 12.0f, true));
        g.fillEllipse (cx - 12.0f, cy - 12.0f, 24.0f, 24.0f);

        // A 12-pixel knob shaded from dark at the top to light at the bottom. Hovering or dragging
        // brightens both the knob and the rim.
        g.setGradientFill (juce::ColourGradient (top, cx, cy - 6.0f, bottom, cx, cy + 6.0f, false));
        g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);

        g.setGradientFill (juce::ColourGradient (rim, cx, cy - 6.0f, juce::Colour (0xffcccccc), cx, cy + 6.0f, false));
        g.drawEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f, 1.92f);
    }
    else
    {
        // A disabled knob is flat, with a rim in menu colours and no shadow.
        g.setColour (findColour (juce::PopupMenu::backgroundColourId));
        g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);

        g.setGradientFill (juce::ColourGradient (findColour (juce::PopupMenu::highlightedBackgroundColourId), cx, cy - 6.0f,
                                                 findColour (juce::PopupMenu::backgroundColourId), cx, cy + 6.0f, false));
        g.drawEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f, 1.92f);
    }

    // Vertical sliders get no value label.
    if (vertical)
        return;

    // The label lies above the rim gradient's start, so it shows the rim colour.
    const auto text = getSliderThumbText (slider, discrete);
    const auto tw = textWidth (g.getCurrentFont(), text);
    // Centres the label on the thumb, then clamps it to at most 3 pixels past either slider edge.
    // For example, x = 0, width 200, a 40-pixel label and cx = 190 give 170, which is clamped to
    // 163.
    auto tx = (int) (cx - (float) (tw / 2));

    if (tx < x - 3)
        tx = x - 3;
    else if (tx > x + width + 3 - tw)
        tx = x + width + 3 - tw;

    // The label sits 26 pixels above the thumb centre.
    g.drawText (text, tx, (int) cy - 26, tw, 20, juce::Justification::centredTop, true);
}

//==============================================================================
void NorlixLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    // Paints a rounded gradient over the whole header, a bottom line, and a divider at the right
    // edge of each visible column.
    const auto w = header.getWidth();
    const auto h = header.getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa1a6a9), 0.0f, 0.0f,
                                             juce::Colour (0xff808080), 0.0f, (float) h + 1.0f, false));
    // Half a pixel of overhang on every side pushes the rounded corners slightly outside the
    // component.
    g.fillRoundedRectangle (-0.5f, -0.5f, (float) w + 1.0f, (float) h + 1.0f, 4.0f);

    g.setColour (juce::Colour (0xff646464));

    // One-pixel lines that shrink to nothing when the height or column width is 0.
    const auto lineHeight = juce::jmin (h, 1);
    g.fillRect (0, h - lineHeight, w, lineHeight);

    // Counts only visible columns; widths are summed left to right to find each divider.
    const auto numColumns = header.getNumColumns (true);
    auto columnX = 0;

    for (int i = 0; i < numColumns; ++i)
    {
        const auto columnWidth = header.getColumnWidth (header.getColumnIdOfIndex (i, true));
        const auto isLast = i == numColumns - 1;

        // With stretch-to-fit on, no divider is drawn after the last column.
        if (! (isLast && header.isStretchToFitActive()))
        {
            const auto lineWidth = juce::jmin (columnWidth, 1);
            g.fillRect (columnX + columnWidth - lineWidth, 0, lineWidth, h);
        }

        columnX += columnWidth;
    }
}

void NorlixLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName,
                                               int, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
{
    // A pressed column gets a stronger tint than a hovered one (alpha 0x88 against 0x55) over the
    // whole clip area.
    if (isMouseDown)
    {
        g.setColour (juce::Colour (0x8899aadd));
        g.fillRect (g.getClipBounds().toFloat().expanded (0.5f));
    }
    else if (isMouseOver)
    {
        g.setColour (juce::Colour (0x5599aadd));
        g.fillRect (g.getClipBounds().toFloat().expanded (0.5f));
    }

    // Text area inset 4 pixels on each side; a negative size is clamped to zero.
    juce::Rectangle<int> area (4, 0, juce::jmax (width - 8, 0), juce::jmax (height, 0));

    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        juce::Path arrow;
        // A unit triangle whose apex points up for forward sorting and down for backward sorting.
        arrow.addTriangle (0.0f, 0.0f,
                           0.5f, (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0 ? -0.8f : 0.8f,
                           1.0f, 0.0f);

        // Takes a square of up to half the height from the right of the text area, inset by 2
        // pixels, so the text no longer reaches under the arrow.
        const auto piece = area.removeFromRight (juce::jmin (area.getWidth(), height / 2)).reduced (2).toFloat();

        g.setColour (juce::Colour (0x99000000));
        g.fillPath (arrow, arrow.getTransformToScaleToFit (piece, true));
    }

    // The main font is half the row height; subscript and superscript fonts are 0.9 and 0.8 of
    // that.
    const auto mainHeight = juce::jlimit (0.1f, 10000.0f, (float) height * 0.5f);
    const juce::Font mainFont (mainHeight, juce::Font::bold);
    const juce::Font subFont (mainHeight * 0.9f, juce::Font::bold);
    const juce::Font supFont (mainHeight * 0.8f, juce::Font::plain);

    g.setColour (juce::Colours::black);

    auto mainText = columnName;
    auto extraWidth = 0;
    const auto ty = (int) (0.2f * mainHeight);
    // Recomputed on each call because mainText is cut down first, so subscripts and superscripts
    // start 4 pixels after the shortened main text.
    const auto mainTextEnd = [&] { return textWidth (mainFont, mainText) + 4; };

    const auto underscore = columnName.indexOfChar ('_');

    // An underscore that is not the last character starts a subscript. The subscript ends at a '^'
    // or else at a space. For example, "L_Aeq dB" gives main "L", subscript "Aeq" and remainder "
    // dB".
    if (underscore >= 0 && underscore < columnName.length() - 1)
    {
        mainText = columnName.substring (0, underscore);
        auto sub = columnName.substring (underscore + 1);
        auto cut = sub.indexOfChar ('^');

        if (cut < 0)
            cut = sub.indexOfChar (' ');

        if (cut >= 0)
            sub = sub.substring (0, cut);

        g.setFont (subFont);
        g.drawText (sub, mainTextEnd(), ty, area.getWidth(), area.getHeight(), juce::Justification::centredLeft, false);
        extraWidth = textWidth (subFont, sub);
    }

    const auto caret = columnName.indexOfChar ('^');

    // A '^' that is not last starts a superscript, which ends at a space. If there was no
    // underscore, the main text ends at the caret, so "x^2" gives "x" with a raised "2".
    if (caret >= 0 && caret < columnName.length() - 1)
    {
        if (mainText == columnName)
            mainText = columnName.substring (0, caret);

        auto sup = columnName.substring (caret + 1);
        const auto cut = sup.indexOfChar (' ');

        if (cut >= 0)
            sup = sup.substring (0, cut);

        g.setFont (supFont);
        // Drawn from the same x as a subscript, but top-aligned; the wider of the two sets
        // extraWidth.
        g.drawText (sup, mainTextEnd(), ty, area.getWidth(), area.getHeight(), juce::Justification::topLeft, false);
        extraWidth = juce::jmax (extraWidth, textWidth (supFont, sup));
    }

    g.setFont (mainFont);
    g.drawText (mainText, 4, area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centredLeft, false);

    // The part after the last space is drawn after the subscript or superscript. A name with
    // spaces but neither marker was already drawn whole as the main text.
    if (columnName.containsChar (' ') && extraWidth != 0)
    {
        const auto rest = columnName.substring (columnName.lastIndexOfChar (' '));

        if (rest.isNotEmpty())
            g.drawText (rest, extraWidth + mainTextEnd(), 0, area.getWidth(), area.getHeight(), juce::Justification::centredLeft, false);
    }
}

//==============================================================================
void NorlixLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                                  juce::Colour backgroundColour, bool isItemOpen, bool)
{
    // Closed items point right, with points (0,0), (1,0.5) and (0,1). Open items point down, with
    // points (0,0), (1,0) and (0.5,1).
    juce::Path triangle;
    triangle.addTriangle (0.0f, 0.0f,
                          1.0f, isItemOpen ? 0.0f : 0.5f,
                          isItemOpen ? 0.5f : 0.0f, 1.0f);

    const auto r = backgroundColour.getFloatRed();
    const auto gr = backgroundColour.getFloatGreen();
    const auto b = backgroundColour.getFloatBlue();
    // A weighted perceived brightness. A white background gives 1.0 and a black arrow; a dark
    // background gives a white arrow.
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * gr * gr + 0.068f * b * b);

    auto colour = brightness > 0.5f ? juce::Colours::black : juce::Colours::white;

    // Closed items are drawn at about 30% opacity (76 of 255).
    if (! isItemOpen)
        colour = colour.withAlpha ((juce::uint8) 76);

    // The arrow is fitted into the middle half of the row's height, inset 2 pixels horizontally,
    // and stroked as a 1-pixel outline rather than filled.
    const juce::Rectangle<float> box (area.getX() + 2.0f, area.getY() + area.getHeight() / 4.0f,
                                      juce::jmax (area.getWidth() - 4.0f, 0.0f),
                                      juce::jmax (area.getHeight() / 2.0f, 0.0f));

    g.setColour (colour);
    g.strokePath (triangle, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  triangle.getTransformToScaleToFit (box, true));
}

bool NorlixLookAndFeel::areLinesDrawnForTreeView (juce::TreeView&)
{
    // Rows are indented without connecting lines.
    return false;
}

int NorlixLookAndFeel::getTreeViewIndentSize (juce::TreeView&)
{
    return 20;
}

//==============================================================================
void NorlixLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    juce::Image icon;

    // The icon comes from the embedded pictures through the image cache. NoIcon and any other type
    // leave the image invalid.
    switch (alert.getAlertType())
    {
        case juce::MessageBoxIconType::QuestionIcon:
            icon = juce::ImageCache::getFromMemory (LinveroBinaryData::alert_question_png, LinveroBinaryData::alert_question_pngSize);
            break;

        case juce::MessageBoxIconType::WarningIcon:
            icon = juce::ImageCache::getFromMemory (LinveroBinaryData::alert_warning_png, LinveroBinaryData::alert_warning_pngSize);
            break;

        case juce::MessageBoxIconType::InfoIcon:
            icon = juce::ImageCache::getFromMemory (LinveroBinaryData::alert_info_png, LinveroBinaryData::alert_info_pngSize);
            break;

        case juce::MessageBoxIconType::NoIcon:
        default:
            break;
    }

    auto iconSpace = 0;

    // A valid icon is drawn at (10,10), and the text moves right by its width plus 10. For
    // example, a 32-pixel icon shifts the text by 42 pixels.
    if (icon.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImageAt (icon, 10, 10);
        iconSpace = icon.getWidth() + 10;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX() + iconSpace, textArea.getY(),
                                              textArea.getWidth() - iconSpace, textArea.getHeight())
                            .toFloat());

    // A one-pixel outline around the whole window.
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

int NorlixLookAndFeel::getAlertBoxWindowFlags()
{
    // Alert windows get only the drop-shadow flag.
    return juce::ComponentPeer::windowHasDropShadow;
}

//==============================================================================
void NorlixLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                         double progress, const juce::String& textToShow)
{
    const auto tile = juce::ImageCache::getFromMemory (LinveroBinaryData::progress_tile_png, LinveroBinaryData::progress_tile_pngSize);
    const auto th = tile.getHeight();

    // If the bar is taller than the tile plus 2, the track is that tall and centred vertically.
    // For example, height 20 and a 10-pixel tile give y = 4 and height 12. Otherwise the track
    // fills the bounds.
    auto box = height > th + 2 ? juce::Rectangle<float> (0.5f, (float) (height - th - 2) / 2.0f, (float) width - 1.0f, (float) th + 2.0f)
                               : juce::Rectangle<float> ((float) width, (float) height);

    // Shrinks by half a pixel on each side.
    box = juce::Rectangle<float> (box.getX() + 0.5f, box.getY() + 0.5f,
                                  juce::jmax (0.0f, box.getWidth() - 1.0f),
                                  juce::jmax (0.0f, box.getHeight() - 1.0f));

    // Any coordinate that lands on a whole number moves back by half a pixel, so the edges rest on
    // half pixels. In the first branch, x = 0.5 + 0.5 = 1 becomes 0.5, and the 1-pixel outline
    // then covers whole pixel rows and columns.
    if (box.getX() == std::floor (box.getX()))
        box.setX (box.getX() - 0.5f);

    if (box.getY() == std::floor (box.getY()))
        box.setY (box.getY() - 0.5f);

    g.setColour (bar.findColour (juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle (box, 4.0f);

    // The fill runs from the track's left edge to progress × track width. A negative progress
    // makes its width zero, so no fill is drawn.
    const auto right = (float) progress * box.getWidth();
    // The tile is anchored so that it lines up vertically with the centred track.
    g.setTiledImageFill (tile, 1, (height - th) / 2, 1.0f);
    g.fillRoundedRectangle (juce::Rectangle<float> (juce::jmin (box.getX(), right), box.getY(),
                                                    juce::jmax (right - box.getX(), 0.0f), box.getHeight()),
                            4.0f);

    g.setColour (juce::Colour (0xff646464));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    g.setColour (juce::Colours::black);
    g.drawText (textToShow, box, juce::Justification::centred, false);
}

//==============================================================================
juce::Button* NorlixLookAndFeel::createFileBrowserGoUpButton()
{
    // The new button is returned to the caller, which takes ownership of it.
    auto* button = new juce::DrawableButton (juce::String(), juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrow;
    // An upward arrow in a 100-unit box: a 40-unit shaft, a head 100 units wide and 50 long. The
    // button scales it to fit.
    arrow.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);

    juce::DrawablePath image;
    image.setFill (juce::Colours::white);
    image.setPath (arrow);

    // DrawableButton keeps its own copy of the drawable, so the local image may go out of scope.
    button->setImages (&image);
    return button;
}
