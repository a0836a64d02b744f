#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Fill of the selected tab of the settings window. */
inline const juce::Colour selectedTabColour { 0xff141414 };

/** Background of an open panel and highlight of the accordion heads of the settings window. */
inline const juce::Colour panelHighlightColour { 0xff303030 };

/**
    The look and feel shared by every editor and window of the plug-in.

    A dark grey colour scheme with light text, rounded controls, and embedded
    icons for the settings tabs, the window buttons and the alert boxes. One
    instance exists per process; the processors create it, make it the desktop
    default and delete it when the last one goes. Everything that is not
    overridden here keeps juce::LookAndFeel_V3's behaviour.

    The drawing of buttons, toggles, labels, combo boxes, pop-up menus, text
    editors, tooltips, tabs, scroll bars and window buttons lives in
    NorlixLookAndFeel.cpp; sliders, table headers, tree views, alert boxes,
    progress bars and the file browser's button in NorlixLookAndFeelExtras.cpp.

    Threads: constructed and destroyed on the message thread; all drawing,
    sizing and font operations are called by JUCE's components on the message
    thread. The instance never changes after construction.
*/
class NorlixLookAndFeel : public juce::LookAndFeel_V3
{
public:
    NorlixLookAndFeel();
    ~NorlixLookAndFeel() override;

    //==============================================================================
    /** Corner size of a combo box's face and outline. */
    const float comboBoxCornerSize;

    /** Inset of a combo box's face and thickness of its outline. */
    const float comboBoxOutlineThickness;

    /** The default label font: JUCE's default sans-serif, 15.0, plain. */
    const juce::Font labelFont;

    //==============================================================================
    /** Returns the label's own font (the labelFont object when the two are equal). */
    juce::Font getLabelFont (juce::Label&) override;
    /** Default sans-serif, 15.0, plain. */
    juce::Font getPopupMenuFont() override;
    /** Verdana, 15.0, plain. */
    juce::Font getAlertWindowFont() override;
    /** Verdana, 15.5, plain. */
    juce::Font getAlertWindowMessageFont() override;
    /** This class's alert window font, 1.1 times as high and bold. */
    juce::Font getAlertWindowTitleFont() override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    int getTabButtonOverlap (int tabDepth) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;
    void createTabButtonShape (juce::TabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&,
                             bool isMouseOver, bool isMouseDown) override;

    bool areScrollbarButtonsVisible() override;
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize (juce::ScrollBar&) override;

    juce::Button* createDocumentWindowButton (int buttonType) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    //==============================================================================
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                const juce::Slider::SliderStyle, juce::Slider&) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height,
                                bool isMouseOver, bool isMouseDown, int columnFlags) override;

    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area,
                                   juce::Colour backgroundColour, bool isItemOpen, bool isMouseOver) override;
    bool areLinesDrawnForTreeView (juce::TreeView&) override;
    int getTreeViewIndentSize (juce::TreeView&) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height,
                          double progress, const juce::String& textToShow) override;

    juce::Button* createFileBrowserGoUpButton() override;

    //==============================================================================
    /** Draws a circular tick box with a dot; used for toggle buttons of a radio group. */
    virtual void drawFilledTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                                    bool ticked, bool isEnabled,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown);

    //==============================================================================
    /** Lays out a tooltip text: Verdana 15.5, centred left, balanced lines at most 400 wide. */
    static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

    /** Distance in pixels between a linear slider's minimum and the next value of its interval. */
    static float getSliderStepDistance (const juce::Slider&);

    /** The labels drawn at the ends of a linear slider's track: minimum and maximum with their suffix. */
    static juce::StringArray getSliderRangeTexts (const juce::Slider&);

    /** The label drawn above a horizontal slider's thumb. */
    static juce::String getSliderThumbText (const juce::Slider&, bool discrete);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NorlixLookAndFeel)
};
