/*
 * A look-and-feel that sets a dark colour scheme and draws buttons, toggles, labels, combo boxes,
 * text editors, tooltips, tabs, scrollbars and window buttons in its own style. The constructor
 * fills colour ids from a table. Most drawing reads colours through findColour, so a colour set on
 * a component overrides the scheme. Helpers in the anonymous namespace supply the shared 15-point
 * font, a hover glow, tab icons from embedded image data and trimmed, translated tab text.
 * drawTabButton builds a shape, moves it to the active area, fills it, and then draws the text and
 * icon.
 */
#include "NorlixLookAndFeel.h"

#include <LinveroBinaryData.h>

#include <cmath>

namespace
{
const juce::Colour lightGrey { 0xffd3d3d3 };
const juce::Colour grey { 0xff808080 };

// JUCE 7 rounds 0.5 * 255 up to 128; these keep the alpha bytes 127 and 76.
constexpr juce::uint8 halfAlpha = 127;
constexpr juce::uint8 faintAlpha = 76;

// Popup menus, buttons, tab width measuring and tab text all use this font, so a tab's measured
// width matches the text that is drawn in it.
juce::Font defaultFont()
{
    return juce::Font (15.0f);
}

// A radial gradient centred at 40% of the width and 12/35 of the height, fading out by (0.65 w,
// h). For example, w 100 and h 35 give a centre of (40, 12) and an edge point of (65, 35). The
// combo box and text editor share it.
juce::ColourGradient hoverGlow (float w, float h)
{
    return juce::ColourGradient (juce::Colour (0x13f1f1f1), 0.4f * w, 12.0f / 35.0f * h,
                                 juce::Colour (0x07696969), 0.65f * w, h, true);
}

// The lookup uses the raw tab text, which must be exactly "System" or "Audio". Any other name
// returns an invalid image, so that tab draws no icon.
juce::Image tabIcon (const juce::String& tabName, bool isMouseOver, bool isMouseDown)
{
    struct Icons
    {
        const char* normal;
        int normalSize;
        const char* over;
        int overSize;
        const char* down;
        int downSize;
    };

    Icons icons {};

    if (tabName == "System")
        icons = { LinveroBinaryData::tab_system_normal_png, LinveroBinaryData::tab_system_normal_pngSize,
                  LinveroBinaryData::tab_system_over_png, LinveroBinaryData::tab_system_over_pngSize,
                  LinveroBinaryData::tab_system_down_png, LinveroBinaryData::tab_system_down_pngSize };
    else if (tabName == "Audio")
        icons = { LinveroBinaryData::tab_audio_normal_png, LinveroBinaryData::tab_audio_normal_pngSize,
                  LinveroBinaryData::tab_audio_over_png, LinveroBinaryData::tab_audio_over_pngSize,
                  LinveroBinaryData::tab_audio_down_png, LinveroBinaryData::tab_audio_down_pngSize };
    else
        return {};

    // Pressed beats hovered, and hovered beats normal.
    if (isMouseDown)
        return juce::ImageCache::getFromMemory (icons.down, icons.downSize);

    if (isMouseOver)
        return juce::ImageCache::getFromMemory (icons.over, icons.overSize);

    return juce::ImageCache::getFromMemory (icons.normal, icons.normalSize);
}

// Trimming before the lookup lets padded button text still match its key. The translation is
// trimmed too, because both the width measurement and the drawing use this result.
juce::String translatedTabText (const juce::TabBarButton& button)
{
    return juce::translate (button.getButtonText().trim()).trim();
}
} // namespace

//==============================================================================
NorlixLookAndFeel::NorlixLookAndFeel()
    : comboBoxCornerSize (3.0f),
      comboBoxOutlineThickness (1.5f),
      labelFont (15.0f)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    struct SchemeEntry
    {
        int colourId;
        juce::uint32 argb;
    };

    // Each id paired with the colour this look-and-feel gives it by default. A component can still
    // override any of them with its own setColour.
    static constexpr SchemeEntry scheme[] = {
        { juce::Slider::trackColourId, 0xffdcf0ff },
        { juce::Slider::thumbColourId, 0xff494949 },
        { juce::Slider::backgroundColourId, 0xff1d1d1d },
        { juce::ToggleButton::textColourId, 0xffffffff },
        { juce::ComboBox::textColourId, 0xffffffff },
        { juce::ComboBox::outlineColourId, 0xff686868 },
        { juce::ComboBox::backgroundColourId, 0xff1d1d1b },
        { juce::ComboBox::arrowColourId, 0xffffffff },
        { juce::PopupMenu::backgroundColourId, 0xff1d1d1b },
        { juce::PopupMenu::textColourId, 0xffffffff },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::PopupMenu::headerTextColourId, 0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff686868 },
        { juce::TextButton::buttonColourId, 0xffecf4ff },
        { juce::Label::textColourId, 0xffffffff },
        { juce::Label::textWhenEditingColourId, 0xffffffff },
        { juce::Label::backgroundColourId, 0xff1d1d1b },
        { juce::Label::outlineColourId, 0xff686868 },
        { juce::TextEditor::backgroundColourId, 0xff1d1d1b },
        { juce::TextEditor::textColourId, 0xffffffff },
        { juce::TextEditor::highlightColourId, 0xff686868 },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextEditor::outlineColourId, 0xff686868 },
        { juce::TextEditor::focusedOutlineColourId, 0xff686868 },
        { juce::CaretComponent::caretColourId, 0xffffffff },
        { juce::TooltipWindow::backgroundColourId, 0xffd6d6d6 },
        { juce::TooltipWindow::textColourId, 0xff303030 },
        { juce::TooltipWindow::outlineColourId, 0xff646464 },
        { juce::ListBox::backgroundColourId, 0xff1d1d1d },
        { juce::ListBox::textColourId, 0xffffffff },
        { juce::ListBox::outlineColourId, 0xff646464 },
        { juce::GroupComponent::outlineColourId, 0xff686868 },
        { juce::GroupComponent::textColourId, 0xffffffff },
        { juce::TreeView::backgroundColourId, 0xff1d1d1b },
        { juce::TreeView::linesColourId, 0xff646464 },
        { juce::TreeView::selectedItemBackgroundColourId, 0xff646464 },
        { juce::DirectoryContentsDisplayComponent::textColourId, 0xffffffff },
        { juce::ProgressBar::backgroundColourId, 0xffd6d6d6 },
    };

    // Applied in table order through setColour on the look-and-feel itself.
    for (const auto& setting : scheme)
        setColour (setting.colourId, juce::Colour (setting.argb));
}

NorlixLookAndFeel::~NorlixLookAndFeel() = default;

//==============================================================================
juce::Font NorlixLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto font = label.getFont();
    return font == labelFont ? labelFont : font;
}

juce::Font NorlixLookAndFeel::getPopupMenuFont()
{
    return defaultFont();
}

juce::Font NorlixLookAndFeel::getAlertWindowFont()
{
    return juce::Font ("Verdana", 15.0f, juce::Font::plain);
}

juce::Font NorlixLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font ("Verdana", 15.5f, juce::Font::plain);
}

juce::Font NorlixLookAndFeel::getAlertWindowTitleFont()
{
    // Calls this class's own window font directly, bypassing any override, and scales it by 1.1
    // and bolds it: 15 becomes 16.5 bold.
    const auto font = NorlixLookAndFeel::getAlertWindowFont();
    return font.withHeight (font.getHeight() * 1.1f).boldened();
}

//==============================================================================
void NorlixLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    // The colour passed in is ignored. The face always uses this fixed gradient, and the text is
    // drawn here as well in the colour of the state.
    juce::Colour top { 0xff585c5e }, bottom { 0xff4a4a4a }, glow, text { juce::Colours::white };

    if (! button.isEnabled())
    {
        top = bottom = juce::Colour (0xff4a4a4a);
        text = lightGrey;
    }
    else if (shouldDrawButtonAsDown)
    {
        top = juce::Colour (0xff4a4a4a);
        bottom = juce::Colour (0xff585c5e);
        glow = juce::Colour (0x16a7a7a7);
        text = lightGrey;
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        glow = juce::Colour (0x26a7a7a7);
    }

    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.5f);

    // A default Colour is fully transparent, so the plain state skips the glow pass.
    if (! glow.isTransparent())
    {
        g.setGradientFill (juce::ColourGradient (glow, w / 2.0f, h / 2.0f, juce::Colour (0x00000000), 0.0f, 0.0f, true));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.5f);
    }

    g.setColour (text);
    g.setFont (defaultFont());
    g.drawText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(), juce::Justification::centred, true);
}

void NorlixLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                        bool, bool shouldDrawButtonAsDown)
{
    // Grey while disabled or pressed, white otherwise.
    g.setColour (! button.isEnabled() || shouldDrawButtonAsDown ? lightGrey : juce::Colours::white);
    g.setFont (defaultFont());
    g.drawText (button.getButtonText(),
                juce::Rectangle<float> ((float) button.getWidth(), (float) button.getHeight()),
                juce::Justification::centred, true);
}

//==============================================================================
void NorlixLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // The font is 15 pt, or three quarters of the height for short buttons. With h 16 that gives
    // 12 pt, and a tick box 13.2 wide.
    const auto fontSize = juce::jmin (15.0f, (float) h * 0.75f);
    const auto tickWidth = fontSize * 1.1f;
    const auto hasText = button.getButtonText().isNotEmpty();

    // Buttons in a radio group get a round box. A button without text fills a square of the
    // shorter side. Any other button gets a small square box 4 px from the left, centred
    // vertically.
    if (button.getRadioGroupId() != 0)
    {
        drawFilledTickBox (g, button, 4.0f, ((float) h - tickWidth) * 0.5f, tickWidth, tickWidth,
                           button.getToggleState(), button.isEnabled(),
                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    }
    else if (! hasText)
    {
        const auto side = (float) juce::jmin (w, h);
        drawTickBox (g, button, 0.0f, 0.0f, side, side,
                     button.getToggleState(), button.isEnabled(),
                     shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    }
    else
    {
        drawTickBox (g, button, 4.0f, ((float) h - tickWidth) * 0.5f, tickWidth, tickWidth,
                     button.getToggleState(), button.isEnabled(),
                     shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    }

    if (! hasText)
        return;

    auto colour = button.findColour (juce::ToggleButton::textColourId);

    // A disabled caption keeps its colour at alpha 127.
    if (! button.isEnabled())
        colour = colour.withAlpha (halfAlpha);

    g.setColour (colour);
    g.setFont (fontSize);

    // With a 16.5 box the text starts at x 26 (16 + 10) and keeps 2 px clear on the right.
    const auto textX = (int) tickWidth + 10;
    g.drawFittedText (button.getButtonText(), textX, 0, w - textX - 2, h, juce::Justification::centredLeft, 10);
}

void NorlixLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                     bool ticked, bool isEnabled, bool, bool shouldDrawButtonAsDown)
{
    // The box is 90% of w on a side and centred in the given area. Width and height both derive
    // from w.
    const auto size = w * 0.9f;
    const juce::Rectangle<float> box (x + (w - size) * 0.5f, y + (h - size) * 0.5f, size, size);

    g.setColour (juce::Colour (isEnabled ? 0xff1d1d1b : 0x4c1d1d1b));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colour (isEnabled ? 0xff646464 : 0x4c646464));
    g.drawRoundedRectangle (box, 2.0f, 1.0f);

    // The tick also shows while the box is pressed, faint when unticked, as a preview of the
    // click.
    if (! (ticked || shouldDrawButtonAsDown))
        return;

    juce::Path tick;
    tick.startNewSubPath (9.0f, 20.0f);
    tick.lineTo (17.0f, 28.0f);
    tick.lineTo (31.0f, 13.0f);
    // The tick path is drawn in a 41-unit design square and scaled to the box. A 14.85 box gives a
    // scale of about 0.362 and places the last point near (11.2, 4.7) from the box corner.
    tick.applyTransform (juce::AffineTransform::scale (size / 41.0f).translated (box.getX(), box.getY()));

    auto colour = isEnabled ? juce::Colours::white : grey;

    if (shouldDrawButtonAsDown)
        colour = colour.withAlpha (faintAlpha);

    g.setColour (colour);
    g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void NorlixLookAndFeel::drawFilledTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                           bool ticked, bool isEnabled, bool, bool shouldDrawButtonAsDown)
{
    const auto size = w * 0.9f;
    // Unlike the square box, this circle sits at x itself and is centred only vertically.
    const juce::Rectangle<float> box (x, y + (h - size) * 0.5f, size, size);

    g.setColour (juce::Colour (0xff1d1d1b));
    g.fillEllipse (box);
    g.setColour (juce::Colour (0xff646464));
    g.drawEllipse (box, 1.0f);

    if (! (ticked || shouldDrawButtonAsDown))
        return;

    auto colour = isEnabled ? juce::Colours::white : grey;

    if (shouldDrawButtonAsDown)
        colour = colour.withAlpha (faintAlpha);

    // The dot is inset 2.5 on each side, so a 14.85 circle gets a 9.85 dot, which is centred.
    // Circles smaller than 5 get no dot.
    const auto inner = juce::jmax (0.0f, size - 5.0f);
    g.setColour (colour);
    g.fillEllipse (box.getX() + 2.5f, box.getY() + 2.5f, inner, inner);
}

//==============================================================================
void NorlixLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    // Only the caption under the image is drawn here, and only for that style; the drawable itself
    // is not painted by this method.
    if (button.getStyle() != juce::DrawableButton::ImageAboveTextLabel)
        return;

    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // The caption strip is a quarter of the height, capped at 16. A height of 40 gives 10 and a
    // height of 80 gives 16. Heights below 2 round to 0 and draw nothing.
    const auto textH = juce::jmin (16, juce::roundToInt ((float) h * 0.25f));

    if (textH <= 0)
        return;

    auto colour = button.findColour (button.getToggleState() ? juce::DrawableButton::textColourOnId
                                                             : juce::DrawableButton::textColourId);

    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.4f);

    g.setFont ((float) textH);
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), 2, h - textH - 1, w - 4, textH, juce::Justification::centred, 1);
}

//==============================================================================
void NorlixLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Only editable labels get a rounded background and outline; others show their text alone.
    const auto editable = label.isEditableOnSingleClick() || label.isEditableOnDoubleClick();
    const juce::Rectangle<float> box (0.5f, 0.5f,
                                      juce::jmax (0.0f, (float) label.getWidth() - 1.0f),
                                      juce::jmax (0.0f, (float) label.getHeight() - 1.0f));

    if (editable)
    {
        g.setColour (label.findColour (juce::Label::backgroundColourId));
        g.fillRoundedRectangle (box, 4.0f);
    }

    // While editing, the text editor shows the text, so it is not drawn twice.
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());

        // Allows as many lines as whole font heights fit, with at least 1. A 36-high area with a
        // 15-high font allows 2.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    }

    if (editable)
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
        g.drawRoundedRectangle (box, 4.0f, 1.0f);
    }
}

//==============================================================================
void NorlixLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                      int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // A disabled box is drawn at half opacity; each colour carries it, since
    // setting a colour replaces the graphics context's opacity.
    const auto enabled = box.isEnabled();
    const auto dimmed = [enabled] (juce::Colour c) { return enabled ? c : c.withMultipliedAlpha (halfAlpha / 255.0f); };

    const auto w = (float) width;
    const auto h = (float) height;
    const auto t = comboBoxOutlineThickness;
    const auto c = comboBoxCornerSize;
    // The face is inset by the outline thickness, so the 1.5 px stroke stays inside the bounds. A
    // 100 by 24 box gets a face of 97 by 21 at (1.5, 1.5).
    const juce::Rectangle<float> face (t, t, w - 2.0f * t, h - 2.0f * t);

    g.setColour (dimmed (box.findColour (juce::ComboBox::backgroundColourId)));
    g.fillRoundedRectangle (face, c);
    g.setColour (dimmed (box.findColour (juce::ComboBox::outlineColourId)));
    g.drawRoundedRectangle (face, c, t);

    if (box.isMouseOver (true))
    {
        g.setGradientFill (hoverGlow (w, h));

        // The gradient fill carries no dimming, so the opacity is set here after it.
        if (! enabled)
            g.setOpacity (halfAlpha / 255.0f);

        g.fillRoundedRectangle (face, c);
    }

    // The arrow sits 4 px left of the button area, with its tip 63% down and its base at 40%, so
    // it points down. Button x 80, width 20 and height 24 give a tip of (86, 15.1).
    const auto arrowX = (float) buttonX - 4.0f;
    const auto bw = (float) buttonW;
    const auto bh = (float) buttonH;
    const auto by = (float) buttonY;

    juce::Path arrow;
    arrow.addTriangle (arrowX + 0.5f * bw, by + 0.63f * bh,
                       arrowX + 0.73f * bw, by + 0.4f * bh,
                       arrowX + 0.27f * bw, by + 0.4f * bh);

    g.setColour (dimmed (box.findColour (juce::ComboBox::arrowColourId)));
    g.fillPath (arrow);
}

void NorlixLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label leaves a square as wide as the box is high on the right for the arrow, plus 1 px
    // above and below. Its font comes straight from the V2 base, not from an override.
    label.setBounds (4, 1, box.getWidth() - box.getHeight(), box.getHeight() - 2);
    label.setFont (juce::LookAndFeel_V2::getComboBoxFont (box));
}

//==============================================================================
void NorlixLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The border uses the highlight colour.
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
    g.drawRect (0, 0, width, height, 1);
}

//==============================================================================
void NorlixLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto w = (float) width;
    const auto h = (float) height;

    // The whole rectangle is filled first, so the corners outside the rounded face show this fixed
    // colour.
    g.fillAll (juce::Colour (0xff303030));
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.75f, 0.75f, w - 1.5f, h - 1.5f, 2.5f);

    // Focus only counts for an editable, enabled editor. Hovering shows the glow in any state.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly() && editor.isEnabled();

    if (editor.isMouseOver (true) || focused)
    {
        g.setGradientFill (hoverGlow (w, h));
        g.fillRoundedRectangle (1.5f, 1.5f, w - 3.0f, h - 3.0f, 2.5f);
    }
}

void NorlixLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor has no outline.
    if (! editor.isEnabled())
        return;

    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();

    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (0.75f, 0.75f, (float) width - 1.5f, (float) height - 1.5f, 2.5f, 1.5f);
}

//==============================================================================
juce::TextLayout NorlixLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.append (text, juce::Font ("Verdana", 15.5f, juce::Font::plain), colour);

    juce::TextLayout layout;
    // Lines are balanced to at most 400 px wide. getTooltipBounds and drawTooltip share this
    // layout, so the measured size matches what is drawn.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

juce::Rectangle<int> NorlixLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // The layout colour does not affect size. 18 px and 13 px are added around the text for
    // padding.
    const auto tw = (int) (layout.getWidth() + 18.0f);
    const auto th = (int) (layout.getHeight() + 13.0f);

    const auto cx = parentArea.getX() + parentArea.getWidth() / 2;
    const auto cy = parentArea.getY() + parentArea.getHeight() / 2;

    // The tip goes left of or above the cursor when the cursor is in the right or lower half of
    // the parent area. With a parent of 1000 by 800, a cursor at (700, 300) and a width of 200, x
    // is 488 and y is 306.
    const auto x = screenPos.x > cx ? screenPos.x - tw - 12 : screenPos.x + 24;
    const auto y = screenPos.y > cy ? screenPos.y - th - 6 : screenPos.y + 6;

    // A tip that still overhangs is pushed back inside the parent area.
    return juce::Rectangle<int> (x, y, tw, th).constrainedWithin (parentArea);
}

void NorlixLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> box (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    // The text starts 8.5 px in and is centred vertically by its justification within the height
    // minus 2.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> (8.5f, 0.0f, (float) width, (float) height - 2.0f));
}

//==============================================================================
int NorlixLookAndFeel::getTabButtonOverlap (int)
{
    // A negative overlap spaces neighbouring tabs apart instead of overlapping them.
    return -2;
}

int NorlixLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    // The extra 46 px make room for the icon column (text starts at 36.5) and the right margin. A
    // 50.2 px text gives 97.
    auto width = (int) std::ceil (defaultFont().getStringWidthFloat (translatedTabText (button))) + 46;

    if (auto* extra = button.getExtraComponent())
        width += button.getTabbedButtonBar().isVertical() ? extra->getHeight() : extra->getWidth();

    // The width is capped at 8 × depth. The floor is 70 when that cap exceeds 70, otherwise 2 ×
    // depth. Depth 30 leaves 97 as is; depth 8 caps it at 64.
    const auto upper = 8 * tabDepth;
    const auto lower = upper > 70 ? 70 : 2 * tabDepth;

    return width < lower ? lower : juce::jmin (width, upper);
}

void NorlixLookAndFeel::createTabButtonShape (juce::TabBarButton& button, juce::Path& path, bool, bool)
{
    // The shape is built in active-area coordinates. Bottom, left and right tabs get a 7 px flare
    // beyond the area on the bar's side.
    const auto area = button.getActiveArea();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    juce::Path outline;

    // The first point starts the sub-path, the others draw lines to it, and the path is then
    // closed.
    const auto addOutline = [&outline] (std::initializer_list<juce::Point<float>> points)
    {
        auto first = true;

        for (const auto& p : points)
        {
            if (first)
                outline.startNewSubPath (p);
            else
                outline.lineTo (p);

            first = false;
        }

        outline.closeSubPath();
    };

    switch (button.getTabbedButtonBar().getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtBottom:
            addOutline ({ { 0.0f, 0.0f }, { 0.0f, h }, { w, h }, { w, 0.0f }, { w + 7.0f, -7.0f }, { -7.0f, -7.0f } });
            break;

        case juce::TabbedButtonBar::TabsAtLeft:
            addOutline ({ { w, 0.0f }, { 0.0f, 0.0f }, { 0.0f, h }, { w, h }, { w + 7.0f, h + 7.0f }, { w + 7.0f, -7.0f } });
            break;

        case juce::TabbedButtonBar::TabsAtRight:
            addOutline ({ { 0.0f, 0.0f }, { w, 0.0f }, { w, h }, { 0.0f, h }, { -7.0f, h + 7.0f }, { -7.0f, -7.0f } });
            break;

        case juce::TabbedButtonBar::TabsAtTop:
        default:
            // A disabled top tab gets an empty path and so nothing is filled.
            if (! button.isEnabled())
            {
                path.clear();
                return;
            }

            // Sides are inset 5 px and end 5 px above the bottom. The selected tab gains a foot
            // reaching 2 px past each side; the unselected tab's foot points fall back onto its
            // sides.
            if (button.getToggleState())
                addOutline ({ { 5.0f, h - 5.0f }, { 5.0f, 0.0f }, { w - 5.0f, 0.0f }, { w - 5.0f, h - 5.0f }, { w + 2.0f, h - 5.0f }, { -2.0f, h - 5.0f } });
            else
                addOutline ({ { 5.0f, h - 5.0f }, { 5.0f, 0.0f }, { w - 5.0f, 0.0f }, { w - 5.0f, h - 5.0f }, { w - 5.0f, h - 5.0f }, { 5.0f, h - 5.0f } });

            break;
    }

    // Corners are rounded with a 4.5 radius.
    path = outline.createPathWithRoundedCorners (4.5f);
}

void NorlixLookAndFeel::fillTabButtonShape (juce::TabBarButton& button, juce::Graphics& g, const juce::Path& path, bool, bool)
{
    // The selected colour comes from selectedTabColour. Other tabs use one fixed colour.
    g.setColour (button.getToggleState() ? selectedTabColour : juce::Colour (0xff787878));
    g.fillPath (path);
}

void NorlixLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    juce::Path shape;
    // The direct call keeps this class's shape even if a subclass overrides it.
    NorlixLookAndFeel::createTabButtonShape (button, shape, isMouseOver, isMouseDown);

    const auto area = button.getActiveArea();
    // Moves the shape from active-area coordinates into button coordinates.
    shape.applyTransform (juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()));

    g.setColour (button.getToggleState() ? selectedTabColour : juce::Colour (0xff787878));
    g.fillPath (shape);

    NorlixLookAndFeel::drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void NorlixLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea();
    const auto& bar = button.getTabbedButtonBar();
    const auto vertical = bar.isVertical();

    // Length runs along the bar and depth across it; 9 px are taken from the across-bar dimension.
    // A 120 by 30 text area on a top bar gives length 120 and depth 21.
    const auto length = (float) (vertical ? area.getHeight() - 9 : area.getWidth());
    const auto depth = (float) (vertical ? area.getWidth() : area.getHeight() - 9);

    auto font = defaultFont();
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::GlyphArrangement glyphs;
    // One line from x 36.5, clear of the icon, with 2 px kept at the end and no squashing. Text
    // that does not fit is not squeezed smaller.
    glyphs.addFittedText (font, translatedTabText (button), 36.5f, 0.0f, length - 38.5f, depth + 4.0f,
                          juce::Justification::centredLeft, 1, 1.0f);

    juce::AffineTransform transform;

    // Side bars rotate the text a quarter turn about the area's corner. Top and bottom bars only
    // move it to the area.
    switch (bar.getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            transform = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                            .translated ((float) area.getX(), (float) area.getBottom());
            break;

        case juce::TabbedButtonBar::TabsAtRight:
            transform = juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi)
                            .translated ((float) area.getRight(), (float) area.getY());
            break;

        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
        default:
            transform = juce::AffineTransform::translation ((float) area.getX(), (float) area.getY());
            break;
    }

    juce::Colour colour;

    // The front-tab colour applies when it is set on the button or the look-and-feel. Next comes
    // the tab text colour. Otherwise a colour that contrasts with the tab background is used.
    if (button.isFrontTab() && (button.isColourSpecified (juce::TabbedButtonBar::frontTextColourId)
                                || isColourSpecified (juce::TabbedButtonBar::frontTextColourId)))
        colour = findColour (juce::TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (juce::TabbedButtonBar::tabTextColourId)
             || isColourSpecified (juce::TabbedButtonBar::tabTextColourId))
        colour = findColour (juce::TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting (1.0f);

    // 0.3 when disabled, 1 when hovered and not pressed, 0.9 otherwise.
    const auto alpha = ! button.isEnabled() ? 0.3f : (isMouseOver && ! isMouseDown ? 1.0f : 0.9f);
    g.setColour (colour.withMultipliedAlpha (alpha));

    // Text narrower than 15 px is left out.
    if (glyphs.getBoundingBox (0, -1, true).getWidth() > 14.0f)
        glyphs.draw (g, transform);

    // The icon is looked up from the untranslated text, so translation never hides it.
    const auto icon = tabIcon (button.getButtonText(), isMouseOver, isMouseDown);

    // The icon is scaled to 21 × 21 at y 4, at x 13 for tabs shorter than 60 and at x 9 otherwise.
    // It is drawn in button coordinates without the text rotation.
    if (icon.isValid())
        g.drawImage (icon, length < 60.0f ? 13 : 9, 4, 21, 21, 0, 0, icon.getWidth(), icon.getHeight());
}

// Nothing is drawn behind the front tab.
void NorlixLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int)
{
}

//==============================================================================
bool NorlixLookAndFeel::areScrollbarButtonsVisible()
{
    // The scrollbar has 18 px thickness and 16 px end buttons, and the buttons are always shown.
    return true;
}

int NorlixLookAndFeel::getDefaultScrollbarWidth()
{
    return 18;
}

int NorlixLookAndFeel::getScrollbarButtonSize (juce::ScrollBar&)
{
    return 16;
}

void NorlixLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar&, int width, int height,
                                             int buttonDirection, bool isScrollbarVertical, bool, bool isButtonDown)
{
    juce::Path arrow;
    // A unit triangle about the origin pointing down, with its tip 0.17 below and its base 0.18
    // above.
    arrow.addTriangle (0.0f, 0.17f, -0.27f, -0.18f, 0.27f, -0.18f);

    auto angle = 0.0f;

    // Direction 0 turns it to point up, 1 to the right and 3 to the left. 2, and any other value,
    // keeps it pointing down.
    switch (buttonDirection)
    {
        case 0: angle = -juce::MathConstants<float>::pi; break;
        case 1: angle = -juce::MathConstants<float>::halfPi; break;
        case 3: angle = juce::MathConstants<float>::halfPi; break;
        default: break;
    }

    // The arrow scales with the bar's thickness, so on an 18 px bar the tip sits about 3 px below
    // the centre.
    const auto scale = (float) (isScrollbarVertical ? width : height);
    arrow.applyTransform (juce::AffineTransform::rotation (angle)
                              .scaled (scale)
                              .translated ((float) width / 2.0f, (float) height / 2.0f));

    g.setColour (isButtonDown ? juce::Colours::white.withAlpha (halfAlpha) : juce::Colours::white);
    g.fillPath (arrow);
}

void NorlixLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                       bool, bool isMouseDown)
{
    // The track fills the clip area rather than the given rectangle, inset half a pixel.
    const auto track = g.getClipBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colour (0xff1d1d1d));
    g.fillRoundedRectangle (track, 4.0f);
    g.setColour (juce::Colour (0xff646464));
    g.drawRoundedRectangle (track, 4.0f, 1.0f);

    // The thumb is inset 1 px across the bar, then another 0.5 px with its sizes kept at 0 or
    // more.
    const auto thumbArea = isScrollbarVertical
                               ? juce::Rectangle<float> ((float) x + 1.0f, (float) thumbStartPosition, (float) width - 2.0f, (float) thumbSize)
                               : juce::Rectangle<float> ((float) thumbStartPosition, (float) y + 1.0f, (float) thumbSize, (float) height - 2.0f);
    const juce::Rectangle<float> thumb (thumbArea.getX() + 0.5f, thumbArea.getY() + 0.5f,
                                        juce::jmax (0.0f, thumbArea.getWidth() - 1.0f),
                                        juce::jmax (0.0f, thumbArea.getHeight() - 1.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff585c5e), 0.0f, 0.0f,
                                             juce::Colour (0xff494949),
                                             isScrollbarVertical ? thumb.getWidth() : 0.0f,
                                             isScrollbarVertical ? 0.0f : thumb.getHeight(),
                                             false));

    // A dragged thumb is half transparent. The opacity is reset afterwards so the grip lines stay
    // solid.
    if (isMouseDown)
        g.setOpacity (halfAlpha / 255.0f);

    g.fillRoundedRectangle (thumb, 4.0f);
    g.setOpacity (1.0f);

    const auto centre = (float) (thumbStartPosition + thumbSize / 2);
    g.setColour (juce::Colour (0xff1d1d1d));

    // Three 1 px grip lines lie at offsets −4, 0 and +4 from the centre, plus 0.5, across the
    // middle 60% of the thickness. A thumb at 40 with size 30 has its centre at 55 and lines at
    // 51.5, 55.5 and 59.5.
    for (int i = -2; i <= 2; i += 2)
    {
        const auto offset = centre + (float) (2 * i) + 0.5f;

        if (isScrollbarVertical)
            g.fillRect (juce::Rectangle<float> (0.2f * (float) width + 0.5f, offset,
                                                juce::jmax (0.6f * (float) width - 1.0f, 0.0f), 1.0f));
        else
            g.fillRect (juce::Rectangle<float> (offset, 0.2f * (float) height + 0.5f,
                                                1.0f, juce::jmax (0.6f * (float) height - 1.0f, 0.0f)));
    }
}

//==============================================================================
juce::Button* NorlixLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // Each call allocates a new button that this method does not keep or delete.
    auto* button = new juce::ImageButton (juce::String());

    juce::Image image;

    // Only close and minimise get an image; any other type returns a button without one.
    if (buttonType == juce::DocumentWindow::closeButton)
        image = juce::ImageCache::getFromMemory (LinveroBinaryData::window_close_png, LinveroBinaryData::window_close_pngSize);
    else if (buttonType == juce::DocumentWindow::minimiseButton)
        image = juce::ImageCache::getFromMemory (LinveroBinaryData::window_minimise_png, LinveroBinaryData::window_minimise_pngSize);

    // The image scales with the button and keeps its proportions, with a different overlay colour
    // for the normal, hovered and pressed states.
    if (image.isValid())
        button->setImages (false, true, true,
                           image, 1.0f, juce::Colour (0x4cffffff),
                           image, 1.0f, juce::Colour (0x7fffffff),
                           image, 1.0f, juce::Colour (0x4c808080),
                           0.0f);

    return button;
}

// No resize frame is drawn.
void NorlixLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&)
{
}
