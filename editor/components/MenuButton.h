#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The plain push button of the editor and the settings window.

    Draws itself (a dark vertical gradient face, a soft glow while pointed at
    or pressed) and shows the translation of a text key. A button taller than
    1.9 times its width shows its text running from top to bottom.

    Threads: message thread only.
*/
class MenuButton : public juce::Button
{
public:
    /** A button with an empty key (and so an empty text). */
    MenuButton();

    /** A 140 x 28 button showing the translation of the key. */
    explicit MenuButton (const juce::String& key);

    ~MenuButton() override;

    /** Keeps the key and shows its translation. */
    void setTextKey (const juce::String& key);

    /** The key whose translation is shown. */
    const juce::String& getTextKey() const noexcept { return textKey; }

    /** The text colour of the plain state. */
    juce::Colour getTextColour() const noexcept { return textColour; }

    /** The text's justification. */
    juce::Justification getJustification() const noexcept { return justification; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour textColour;
    juce::Justification justification;
    juce::String textKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuButton)
};
