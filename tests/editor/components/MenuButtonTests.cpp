/*
 * Tests the menu button. It is built from a text key that is shown through the current interface
 * table, falling back to the key itself. The key is stored apart from the shown text, so it
 * survives later key changes, and a click is reported without toggling. The painting tests render
 * single states through paintButton and sample fixed pixels. Colours are compared with a
 * tolerance, because gradients, glow and anti-aliasing move exact values.
 */
#include "editor/EditorTestSupport.h"
#include "editor/components/MenuButton.h"

using namespace editor_testing;

namespace
{
// Counts the clicks delivered to it; the test removes it from the button before either goes.
struct ClickCounter : public juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

/** The face colour near the left edge, away from the text and the glow. */
juce::Colour faceTop (const juce::Image& image) { return image.getPixelAt (3, 1); }
// One row in from the bottom edge, matching faceTop's one row in from the top, where the
// gradient's bottom colour shows.
juce::Colour faceBottom (const juce::Image& image) { return image.getPixelAt (3, image.getHeight() - 2); }
} // namespace

//==============================================================================
TEST (MenuButton, KeyedButtonShowsTranslationAtDefaultSize)
{
    // The German table makes translated and untranslated keys easy to tell apart.
    ScopedInterfaceTexts texts ("de-DE");

    MenuButton button ("Check for update");
    EXPECT_EQ (button.getTextKey(), "Check for update");
    EXPECT_EQ (button.getButtonText(), "Update suchen");
    EXPECT_EQ (button.getName(), "");
    // A new button is 140 x 28 at the origin, before any layout.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 140, 28));
    EXPECT_EQ (button.getTextColour(), juce::Colour (0xffffffff));
    EXPECT_EQ (button.getJustification().getFlags(), 36);
    EXPECT_FALSE (button.getClickingTogglesState());
}

TEST (MenuButton, TextIsTranslatedAgainAndUnknownKeysShowThemselves)
{
    ScopedInterfaceTexts texts ("de-DE");

    struct Case
    {
        const char* key;
        const char* shown;
    };

    // Keys with no entry and already translated texts show unchanged, and the empty key shows
    // nothing.
    const Case cases[] = {
        { "Info", "Info-Men\xc3\xbc" },
        { "Start", "Start" },              // no entry in either table
        { "Reset Loudness", "Reset Loudness" },
        { "Update suchen", "Update suchen" }, // an already translated text passed as key
        { "1.6.0 (build 12)", "1.6.0 (build 12)" },
        { "", "" }
    };

    for (const auto& c : cases)
    {
        const auto key = juce::String::fromUTF8 (c.key);
        MenuButton keyed (key);
        EXPECT_EQ (keyed.getButtonText(), juce::String::fromUTF8 (c.shown)) << c.key;

        // A button built without a key starts with no key and no text. setTextKey then both stores
        // the key and shows its translation.
        MenuButton later;
        EXPECT_EQ (later.getButtonText(), "");
        EXPECT_EQ (later.getTextKey(), "");
        later.setTextKey (key);
        EXPECT_EQ (later.getTextKey(), key);
        EXPECT_EQ (later.getButtonText(), juce::String::fromUTF8 (c.shown)) << c.key;
    }
}

TEST (MenuButton, SetTextKeyKeepsPositionAndSize)
{
    MenuButton button;
    button.setBounds (19, 53, 182, 32);
    // Changing the key does not resize or move the button to fit its text.
    button.setTextKey ("Stop");
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (19, 53, 182, 32));
}

TEST (MenuButton, ClickIsReportedWithoutToggling)
{
    MenuButton button ("Start");
    ClickCounter counter;
    button.addListener (&counter);

    button.triggerClick();
    // triggerClick delivers the click through a posted message, so the loop runs for up to 50 ms
    // before the count is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (counter.clicks, 1);
    EXPECT_FALSE (button.getToggleState());
    button.removeListener (&counter);
}

//==============================================================================
TEST (MenuButtonPainting, FaceGradientFollowsState)
{
    MenuButton button ("HHHH");
    button.setSize (140, 28);

    // The two gradient ends. An enabled button runs from light at the top to dark at the bottom,
    // pressing reverses them, and a disabled button is flat dark whatever the pointer does.
    const juce::Colour dark (0xff4a4a4a), light (0xff585c5e);

    struct Case
    {
        bool enabled, over, down;
        juce::Colour top, bottom;
    };

    const Case cases[] = {
        { true, false, false, light, dark },
        { true, true, false, light, dark },
        { true, false, true, dark, light },
        { true, true, true, dark, light },
        { false, false, false, dark, dark },
        { false, true, false, dark, dark },
        { false, false, true, dark, dark },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("enabled ") + (c.enabled ? "1" : "0") + " over " + (c.over ? "1" : "0")
                      + " down " + (c.down ? "1" : "0"));
        // The same button is reused, so each pass depends on setEnabled changing how it paints.
        button.setEnabled (c.enabled);
        const auto image = renderButton (button, c.over, c.down);
        EXPECT_TRUE (colourNear (faceTop (image), c.top, 3));
        EXPECT_TRUE (colourNear (faceBottom (image), c.bottom, 3));
    }
}

TEST (MenuButtonPainting, DisabledButtonIgnoresPointerAndPress)
{
    MenuButton button ("Time");
    button.setEnabled (false);

    const auto plain = renderButton (button, false, false);
    // A disabled button paints the same image for every pointer and press combination.
    EXPECT_TRUE (sameImage (plain, renderButton (button, true, false)));
    EXPECT_TRUE (sameImage (plain, renderButton (button, false, true)));
    EXPECT_TRUE (sameImage (plain, renderButton (button, true, true)));

    // Flat face all the way down the middle column's top, no glow.
    EXPECT_TRUE (colourNear (plain.getPixelAt (70, 2), juce::Colour (0xff4a4a4a), 1));
}

TEST (MenuButtonPainting, DisabledThroughParentPaintsDisabled)
{
    juce::Component parent;
    MenuButton button ("Time");
    parent.addAndMakeVisible (button);
    const auto enabledImage = renderButton (button, false, false);

    // The button's own flag is untouched; the disabled state comes only from the parent.
    parent.setEnabled (false);
    // Rendered with the pointer over it, yet it is still painted flat and with no glow.
    const auto image = renderButton (button, true, false);
    EXPECT_FALSE (sameImage (image, enabledImage));
    EXPECT_TRUE (colourNear (faceTop (image), juce::Colour (0xff4a4a4a), 3));
    EXPECT_TRUE (colourNear (image.getPixelAt (70, 2), juce::Colour (0xff4a4a4a), 1));
}

TEST (MenuButtonPainting, GlowOnlyWhenPointedAtOrPressed)
{
    MenuButton button ("HHHH");
    const auto plain = renderButton (button, false, false);
    const auto over = renderButton (button, true, false);
    const auto down = renderButton (button, false, true);

    // Near the top middle the glow is strong; the face there is the same for plain and over.
    const auto plainRed = plain.getPixelAt (70, 2).getRed();
    const auto overRed = over.getPixelAt (70, 2).getRed();
    const auto downRed = down.getPixelAt (70, 2).getRed();

    // Pointing adds more than 5 to the red channel at the probe pixel.
    EXPECT_GT (overRed, plainRed + 5);
    // Pressed: darker face at the top, weaker glow, still brighter than the bare face.
    EXPECT_GT (downRed, 0x4a + 3);
    EXPECT_LT (downRed, overRed);
}

TEST (MenuButtonPainting, TextColourFollowsState)
{
    MenuButton button ("HHHH");
    // The middle of the default 140 x 28 button, where the HHHH caption lies.
    const juce::Rectangle<int> textArea (40, 6, 60, 16);

    // White text reaches near full brightness; 0xffd3d3d3 text (and the glow over it) stays below.
    EXPECT_GT (brightestRed (renderButton (button, false, false), textArea), 240);
    EXPECT_GT (brightestRed (renderButton (button, true, false), textArea), 225);
    // Pressed text is 0xd3 grey: no more than 3 above it, and no more than 12 below it after
    // anti-aliasing.
    EXPECT_LT (brightestRed (renderButton (button, false, true), textArea), 0xd3 + 3);
    EXPECT_GT (brightestRed (renderButton (button, false, true), textArea), 0xd3 - 12);

    button.setEnabled (false);
    // Disabled text is limited to the same grey even without a press.
    EXPECT_LT (brightestRed (renderButton (button, false, false), textArea), 0xd3 + 3);
}

TEST (MenuButtonPainting, TallButtonsShowTextTopToBottom)
{
    struct Case
    {
        int w, h;
        bool rotated;
    };

    // 20 x 38 is exactly 1.9 times as high as wide and stays horizontal.
    const Case cases[] = { { 20, 40, true }, { 20, 38, false }, { 30, 80, true }, { 140, 28, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        MenuButton button ("I");
        button.setSize (c.w, c.h);

        const auto text = brightArea (renderButton (button, false, false), 160);
        ASSERT_FALSE (text.isEmpty());

        // 20 x 40 is 2.0 times as high as wide and 30 x 80 is about 2.67, and both turn; 20 x 38
        // and the default size do not.
        if (c.rotated)
            EXPECT_GT (text.getWidth(), text.getHeight());
        else
            EXPECT_GT (text.getHeight(), text.getWidth());
    }
}
