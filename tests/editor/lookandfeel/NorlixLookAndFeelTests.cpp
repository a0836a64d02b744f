/*
 * Checks the look and feel's non-drawing answers: colour scheme entries, colours left at their
 * LookAndFeel_V3 values, public members and shared colours, fixed sizes and flags, fonts, tab best
 * widths, tooltip placement and wrapping, the window and file-browser buttons, and the static
 * slider text and step helpers. Most tests build a fresh look and feel and call its methods
 * directly, passing real JUCE components as arguments. Only the tab width test attaches the look
 * and feel to a component, and it detaches it before the test ends.
 */
#include "editor/lookandfeel/NorlixLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// One expected scheme entry: the name printed on failure, the JUCE colour id and the exact ARGB
// value.
struct SchemeCase
{
    const char* name;
    int colourId;
    juce::uint32 argb;
};

// Values are compared with EXPECT_EQ on getARGB, so each entry must match the scheme bit for bit.
const SchemeCase schemeCases[] = {
    { "Slider::trackColourId", juce::Slider::trackColourId, 0xffdcf0ff },
    { "Slider::thumbColourId", juce::Slider::thumbColourId, 0xff494949 },
    { "Slider::backgroundColourId", juce::Slider::backgroundColourId, 0xff1d1d1d },
    { "ToggleButton::textColourId", juce::ToggleButton::textColourId, 0xffffffff },
    { "ComboBox::textColourId", juce::ComboBox::textColourId, 0xffffffff },
    { "ComboBox::outlineColourId", juce::ComboBox::outlineColourId, 0xff686868 },
    { "ComboBox::backgroundColourId", juce::ComboBox::backgroundColourId, 0xff1d1d1b },
    { "ComboBox::arrowColourId", juce::ComboBox::arrowColourId, 0xffffffff },
    { "PopupMenu::backgroundColourId", juce::PopupMenu::backgroundColourId, 0xff1d1d1b },
    { "PopupMenu::textColourId", juce::PopupMenu::textColourId, 0xffffffff },
    { "PopupMenu::highlightedTextColourId", juce::PopupMenu::highlightedTextColourId, 0xffffffff },
    { "PopupMenu::headerTextColourId", juce::PopupMenu::headerTextColourId, 0xffffffff },
    { "PopupMenu::highlightedBackgroundColourId", juce::PopupMenu::highlightedBackgroundColourId, 0xff686868 },
    { "TextButton::buttonColourId", juce::TextButton::buttonColourId, 0xffecf4ff },
    { "Label::textColourId", juce::Label::textColourId, 0xffffffff },
    { "Label::textWhenEditingColourId", juce::Label::textWhenEditingColourId, 0xffffffff },
    { "Label::backgroundColourId", juce::Label::backgroundColourId, 0xff1d1d1b },
    { "Label::outlineColourId", juce::Label::outlineColourId, 0xff686868 },
    { "TextEditor::backgroundColourId", juce::TextEditor::backgroundColourId, 0xff1d1d1b },
    { "TextEditor::textColourId", juce::TextEditor::textColourId, 0xffffffff },
    { "TextEditor::highlightColourId", juce::TextEditor::highlightColourId, 0xff686868 },
    { "TextEditor::highlightedTextColourId", juce::TextEditor::highlightedTextColourId, 0xffffffff },
    { "TextEditor::outlineColourId", juce::TextEditor::outlineColourId, 0xff686868 },
    { "TextEditor::focusedOutlineColourId", juce::TextEditor::focusedOutlineColourId, 0xff686868 },
    { "CaretComponent::caretColourId", juce::CaretComponent::caretColourId, 0xffffffff },
    { "TooltipWindow::backgroundColourId", juce::TooltipWindow::backgroundColourId, 0xffd6d6d6 },
    { "TooltipWindow::textColourId", juce::TooltipWindow::textColourId, 0xff303030 },
    { "TooltipWindow::outlineColourId", juce::TooltipWindow::outlineColourId, 0xff646464 },
    { "ListBox::backgroundColourId", juce::ListBox::backgroundColourId, 0xff1d1d1d },
    { "ListBox::textColourId", juce::ListBox::textColourId, 0xffffffff },
    { "ListBox::outlineColourId", juce::ListBox::outlineColourId, 0xff646464 },
    { "GroupComponent::outlineColourId", juce::GroupComponent::outlineColourId, 0xff686868 },
    { "GroupComponent::textColourId", juce::GroupComponent::textColourId, 0xffffffff },
    { "TreeView::backgroundColourId", juce::TreeView::backgroundColourId, 0xff1d1d1b },
    { "TreeView::linesColourId", juce::TreeView::linesColourId, 0xff646464 },
    { "TreeView::selectedItemBackgroundColourId", juce::TreeView::selectedItemBackgroundColourId, 0xff646464 },
    { "DirectoryContentsDisplayComponent::textColourId", juce::DirectoryContentsDisplayComponent::textColourId, 0xffffffff },
    { "ProgressBar::backgroundColourId", juce::ProgressBar::backgroundColourId, 0xffd6d6d6 },
};
} // namespace

TEST (NorlixLookAndFeel, ColourSchemeReadsBackThroughFindColour)
{
    NorlixLookAndFeel lookAndFeel;

    for (const auto& c : schemeCases)
        EXPECT_EQ (lookAndFeel.findColour (c.colourId).getARGB(), c.argb) << c.name;
}

// Ids left out of the scheme must resolve to the same colours a plain LookAndFeel_V3 returns. The
// ids come from different enums, so each is cast to int to share one initializer list.
TEST (NorlixLookAndFeel, UnlistedColoursKeepTheV3Values)
{
    NorlixLookAndFeel lookAndFeel;
    juce::LookAndFeel_V3 v3;

    for (const auto id : { (int) juce::TextButton::textColourOffId, (int) juce::HyperlinkButton::textColourId,
                           (int) juce::TextButton::textColourOnId, (int) juce::AlertWindow::backgroundColourId,
                           (int) juce::TabbedComponent::outlineColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), v3.findColour (id)) << juce::String::toHexString (id);
}

TEST (NorlixLookAndFeel, MembersAndSharedColours)
{
    NorlixLookAndFeel lookAndFeel;

    EXPECT_FLOAT_EQ (lookAndFeel.comboBoxCornerSize, 3.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.comboBoxOutlineThickness, 1.5f);
    // Font equality covers height and style, so this pins the size at 15. The next line separately
    // pins the typeface to the default sans-serif name.
    EXPECT_EQ (lookAndFeel.labelFont, juce::Font (15.0f));
    EXPECT_EQ (lookAndFeel.labelFont.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    // Both colours are used without an object, so they are not members of the look and feel
    // instance.
    EXPECT_EQ (selectedTabColour.getARGB(), 0xff141414u);
    EXPECT_EQ (panelHighlightColour.getARGB(), 0xff303030u);
}

TEST (NorlixLookAndFeel, FixedSizingAnswers)
{
    NorlixLookAndFeel lookAndFeel;
    juce::ScrollBar scrollBar (true);
    juce::TreeView tree;

    EXPECT_TRUE (lookAndFeel.areScrollbarButtonsVisible());
    EXPECT_EQ (lookAndFeel.getDefaultScrollbarWidth(), 18);
    EXPECT_EQ (lookAndFeel.getScrollbarButtonSize (scrollBar), 16);

    // The overlap must be -2 for every depth tried, from 0 up to 100.
    for (const auto depth : { 0, 8, 30, 33, 100 })
        EXPECT_EQ (lookAndFeel.getTabButtonOverlap (depth), -2) << depth;

    EXPECT_FALSE (lookAndFeel.areLinesDrawnForTreeView (tree));
    EXPECT_EQ (lookAndFeel.getTreeViewIndentSize (tree), 20);
    // The flags must be exactly the drop-shadow bit and nothing else. The second check pins that
    // bit's numeric value.
    EXPECT_EQ (lookAndFeel.getAlertBoxWindowFlags(), (int) juce::ComponentPeer::windowHasDropShadow);
    EXPECT_EQ (lookAndFeel.getAlertBoxWindowFlags(), 0x100);
}

//==============================================================================
TEST (NorlixLookAndFeelFonts, AlertFontsAreVerdana)
{
    NorlixLookAndFeel lookAndFeel;

    // Heights such as 15.5 and 16.5 are compared within 1e-4 rather than exactly.
    struct FontCase
    {
        const char* name;
        juce::Font font;
        float height;
        bool bold;
    };

    const FontCase cases[] = {
        { "alert window font", lookAndFeel.getAlertWindowFont(), 15.0f, false },
        { "alert message font", lookAndFeel.getAlertWindowMessageFont(), 15.5f, false },
        { "alert title font", lookAndFeel.getAlertWindowTitleFont(), 16.5f, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefaceName(), "Verdana") << c.name;
        EXPECT_NEAR (c.font.getHeight(), c.height, 1.0e-4f) << c.name;
        EXPECT_EQ (c.font.isBold(), c.bold) << c.name;
        EXPECT_FALSE (c.font.isItalic()) << c.name;
    }
}

TEST (NorlixLookAndFeelFonts, PopupMenuFontIsTheDefaultSansSerif)
{
    NorlixLookAndFeel lookAndFeel;
    // Compared with a Font built from height alone, so the typeface must be the default one as
    // well.
    EXPECT_EQ (lookAndFeel.getPopupMenuFont(), juce::Font (15.0f));
}

TEST (NorlixLookAndFeelFonts, LabelFontIsTheLabelsOwn)
{
    NorlixLookAndFeel lookAndFeel;
    juce::Label label;

    // getLabelFont must return the label's own font, whatever its size, style or typeface, not the
    // labelFont member.
    label.setFont (juce::Font (20.0f, juce::Font::bold));
    const auto boldFont = lookAndFeel.getLabelFont (label);
    EXPECT_FLOAT_EQ (boldFont.getHeight(), 20.0f);
    EXPECT_TRUE (boldFont.isBold());

    label.setFont (juce::Font (15.0f));
    // A plain 15 font equals labelFont, so here the two answers coincide.
    EXPECT_EQ (lookAndFeel.getLabelFont (label), lookAndFeel.labelFont);

    label.setFont (juce::Font ("Verdana", 11.0f, juce::Font::italic));
    EXPECT_EQ (lookAndFeel.getLabelFont (label), juce::Font ("Verdana", 11.0f, juce::Font::italic));
}

//==============================================================================
TEST (NorlixLookAndFeelTabs, BestWidthStaysWithinTheDepthLimits)
{
    NorlixLookAndFeel lookAndFeel;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    // The tab buttons use this look and feel while the bar exists. Detaching it at the end keeps
    // the bar from holding a pointer to it during teardown.
    bar.setLookAndFeel (&lookAndFeel);

    const juce::String longName ("A tab name far too long to fit into any tab of the settings window at all");

    // The names are a lone space, a short word, a word padded with spaces and a name too long for
    // any limit, so both limits get reached.
    for (const auto& name : { juce::String (" "), juce::String ("Audio"), juce::String ("  System  "), longName })
        bar.addTab (name, juce::Colours::grey, -1);

    struct DepthCase
    {
        // Inclusive width range at a given depth. The upper limits here are eight times the depth
        // (240, 64, 264). The lower limit is 70, except 16 at depth 8.
        int depth, lower, upper;
    };

    for (const auto& c : { DepthCase { 30, 70, 240 }, DepthCase { 8, 16, 64 }, DepthCase { 33, 70, 264 } })
    {
        for (int i = 0; i < bar.getNumTabs(); ++i)
        {
            const auto width = lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (i), c.depth);
            EXPECT_GE (width, c.lower) << "depth " << c.depth << " tab " << i;
            EXPECT_LE (width, c.upper) << "depth " << c.depth << " tab " << i;
        }

        // Tab 3, the long name, must land exactly on the upper limit.
        EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (3), c.depth), c.upper) << c.depth;
    }

    // A blank tab at depth 8 is 46 wide (the margins alone); at depth 30 the lower limit of 70 applies.
    EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (0), 8), 46);
    EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (0), 30), 70);

    // The text is trimmed and measured in the 15.0 default font.
    const auto expected = (int) std::ceil (juce::Font (15.0f).getStringWidthFloat ("System")) + 46;
    // "  System  " is trimmed to System. Its measured width, rounded up, plus 46 for the margins
    // is then clamped between 70 and 264 at depth 33.
    EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*bar.getTabButton (2), 33), juce::jlimit (70, 264, expected));

    bar.setLookAndFeel (nullptr);
}

TEST (NorlixLookAndFeelTabs, ExtraComponentWidensTheTab)
{
    NorlixLookAndFeel lookAndFeel;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.addTab ("Audio", juce::Colours::grey, -1);

    auto* button = bar.getTabButton (0);
    const auto plain = lookAndFeel.getTabButtonBestWidth (*button, 33);

    auto* extra = new juce::Component();
    extra->setSize (25, 10);
    button->setExtraComponent (extra, juce::TabBarButton::afterText);

    // The extra component's 25-pixel width is added to the plain width, which is still capped at
    // 264 for depth 33.
    EXPECT_EQ (lookAndFeel.getTabButtonBestWidth (*button, 33), juce::jmin (plain + 25, 264));
}

//==============================================================================
TEST (NorlixLookAndFeelTooltip, OpensAwayFromTheParentAreaCentre)
{
    NorlixLookAndFeel lookAndFeel;
    const juce::Rectangle<int> area (0, 0, 1000, 800);
    const juce::String tip ("Routing to the device");

    // The expected rectangles take the layout size plus 18 horizontally and 13 vertically, so
    // getTooltipBounds must add the same padding for them to match.
    const auto layout = NorlixLookAndFeel::layoutTooltipText (tip, juce::Colours::black);
    const auto w = (int) (layout.getWidth() + 18.0f);
    const auto h = (int) (layout.getHeight() + 13.0f);

    // ASSERT ends the test if the layout is empty, since the placement checks would then prove
    // nothing.
    ASSERT_GT (w, 18);
    ASSERT_GT (h, 13);

    // Right of and below the centre: to the upper left of the pointer.
    EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, { 900, 700 }, area), juce::Rectangle<int> (900 - w - 12, 700 - h - 6, w, h));

    // Left of and above the centre: to the lower right.
    EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, { 100, 100 }, area), juce::Rectangle<int> (124, 106, w, h));

    // Exactly on the centre counts as left and above.
    EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, { 500, 400 }, area), juce::Rectangle<int> (524, 406, w, h));

    // Kept inside the parent area.
    const auto clipped = lookAndFeel.getTooltipBounds (tip, { 490, 790 }, area);
    // (490, 790) lies near the bottom edge of area. Whichever side is chosen, the result must fit
    // inside the area.
    EXPECT_TRUE (area.contains (clipped));
}

TEST (NorlixLookAndFeelTooltip, LongTextsWrapAtFourHundredPixels)
{
    // 80 repeats of a five-character word make 400 characters, too wide for one line, so the
    // layout must break the text.
    const auto layout = NorlixLookAndFeel::layoutTooltipText (juce::String::repeatedString ("word ", 80), juce::Colours::black);
    EXPECT_LE (layout.getWidth(), 400.0f);
    EXPECT_GT (layout.getNumLines(), 1);
}

//==============================================================================
TEST (NorlixLookAndFeelWindows, DocumentWindowButtons)
{
    NorlixLookAndFeel lookAndFeel;

    for (const auto type : { (int) juce::DocumentWindow::closeButton, (int) juce::DocumentWindow::minimiseButton })
    {
        // The caller owns the returned button, so unique_ptr deletes it on each pass.
        std::unique_ptr<juce::Button> button (lookAndFeel.createDocumentWindowButton (type));
        auto* imageButton = dynamic_cast<juce::ImageButton*> (button.get());
        ASSERT_NE (imageButton, nullptr) << type;
        // Close and minimise must come with an empty name and images for the normal, over and down
        // states. The normal image must be 21 by 25.
        EXPECT_TRUE (imageButton->getName().isEmpty());

        const auto image = imageButton->getNormalImage();
        ASSERT_TRUE (image.isValid()) << type;
        EXPECT_EQ (image.getWidth(), 21);
        EXPECT_EQ (image.getHeight(), 25);
        EXPECT_TRUE (imageButton->getOverImage().isValid());
        EXPECT_TRUE (imageButton->getDownImage().isValid());
    }

    // Maximise and the unknown types 0 and 99 must still yield an ImageButton, but without a
    // normal image.
    for (const auto type : { (int) juce::DocumentWindow::maximiseButton, 0, 99 })
    {
        std::unique_ptr<juce::Button> button (lookAndFeel.createDocumentWindowButton (type));
        auto* imageButton = dynamic_cast<juce::ImageButton*> (button.get());
        ASSERT_NE (imageButton, nullptr) << type;
        EXPECT_FALSE (imageButton->getNormalImage().isValid()) << type;
    }
}

TEST (NorlixLookAndFeelWindows, FileBrowserGoUpButton)
{
    NorlixLookAndFeel lookAndFeel;
    std::unique_ptr<juce::Button> button (lookAndFeel.createFileBrowserGoUpButton());
    auto* drawableButton = dynamic_cast<juce::DrawableButton*> (button.get());

    ASSERT_NE (drawableButton, nullptr);
    EXPECT_EQ (drawableButton->getStyle(), juce::DrawableButton::ImageOnButtonBackground);
    ASSERT_NE (drawableButton->getNormalImage(), nullptr);
    // The normal drawable must be about 100 units high, within 1.
    EXPECT_NEAR (drawableButton->getNormalImage()->getDrawableBounds().getHeight(), 100.0f, 1.0f);
}

//==============================================================================
namespace
{
// A horizontal slider from 1 to 10 in steps of 1, with no text box, a chosen suffix and a given
// width. Its height stays 40.
struct SliderFixture
{
    explicit SliderFixture (int width, juce::String suffix = " samples")
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange (1.0, 10.0, 1.0);
        slider.setTextValueSuffix (suffix);
        slider.setBounds (0, 0, width, 40);
    }

    juce::Slider slider;
};
} // namespace

// A suffix of " samples", in either case, becomes " s" in the range label for the value 1. Other
// values and suffixes are kept as they are, and with no suffix only the numbers remain.
TEST (NorlixLookAndFeelSlider, RangeLabelsUseTheSingularForOneSample)
{
    SliderFixture fine (100);
    EXPECT_EQ (NorlixLookAndFeel::getSliderRangeTexts (fine.slider), juce::StringArray ({ "1 s", "10 samples" }));

    SliderFixture upperCase (100, " Samples");
    EXPECT_EQ (NorlixLookAndFeel::getSliderRangeTexts (upperCase.slider), juce::StringArray ({ "1 s", "10 Samples" }));

    SliderFixture milliseconds (100, " ms");
    EXPECT_EQ (NorlixLookAndFeel::getSliderRangeTexts (milliseconds.slider), juce::StringArray ({ "1 ms", "10 ms" }));

    SliderFixture noSuffix (100, {});
    EXPECT_EQ (NorlixLookAndFeel::getSliderRangeTexts (noSuffix.slider), juce::StringArray ({ "1", "10" }));

    SliderFixture fromTwo (100);
    fromTwo.slider.setRange (2.0, 10.0, 1.0);
    EXPECT_EQ (NorlixLookAndFeel::getSliderRangeTexts (fromTwo.slider), juce::StringArray ({ "2 samples", "10 samples" }));
}

TEST (NorlixLookAndFeelSlider, ThumbLabel)
{
    SliderFixture fixture (100);
    auto& slider = fixture.slider;

    // For a value of 1 the thumb text uses the singular "sample", unlike the range label's short
    // form.
    slider.setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (NorlixLookAndFeel::getSliderThumbText (slider, false), "1 sample");

    slider.setValue (2.0, juce::dontSendNotification);
    EXPECT_EQ (NorlixLookAndFeel::getSliderThumbText (slider, false), "2 samples");
    // Passing true returns only the suffix, without the value.
    EXPECT_EQ (NorlixLookAndFeel::getSliderThumbText (slider, true), " samples");

    slider.setTextValueSuffix (" ms");
    slider.setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (NorlixLookAndFeel::getSliderThumbText (slider, false), "1 ms");
}

// There are nine steps from 1 to 10. A 100-wide slider gives roughly 11 pixels per step, below 35,
// and a 400-wide one roughly 44, before the track's margins.
TEST (NorlixLookAndFeelSlider, StepDistanceFollowsTheSliderWidth)
{
    SliderFixture narrow (100);
    SliderFixture wide (400);

    EXPECT_LT (NorlixLookAndFeel::getSliderStepDistance (narrow.slider), 35.0f);
    EXPECT_GE (NorlixLookAndFeel::getSliderStepDistance (wide.slider), 35.0f);

    // A vertical slider counts down the screen, so it is never discrete.
    wide.slider.setSliderStyle (juce::Slider::LinearVertical);
    wide.slider.setBounds (0, 0, 40, 400);
    // A negative result marks the vertical case.
    EXPECT_LT (NorlixLookAndFeel::getSliderStepDistance (wide.slider), 0.0f);

    // A continuous slider has no steps.
    narrow.slider.setRange (0.0, 1.0, 0.0);
    // An interval of 0 must give exactly 0.
    EXPECT_EQ (NorlixLookAndFeel::getSliderStepDistance (narrow.slider), 0.0f);
}
