#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The content of the new-version dialog, 400 x 160: a text saying that a newer
    version exists, a link to its download page and an "OK" button that closes
    the dialog.

    The link opens only an http or https address; any other address (a file, a
    script, a program) stays in the link's tooltip but is not opened.

    Threads: message thread.
*/
class UpdateComponent : public juce::Component,
                        public juce::Button::Listener
{
public:
    /** Builds the content with its three children. */
    UpdateComponent (const juce::String& contentText, const juce::String& linkText, const juce::String& url);

    /** Removes and deletes the children, the last one first. */
    ~UpdateComponent() override;

    /** Ends the modal state of the enclosing dialog window, if any, with the result 1234. */
    void buttonClicked (juce::Button* button) override;

    /** The component's size. */
    static constexpr int width = 400;
    static constexpr int height = 160;

    /** True for a well-formed http or https address with a host. */
    static bool isOpenableAddress (const juce::String& address);

private:
    juce::Label contentLabel;
    juce::HyperlinkButton downloadLink;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateComponent)
};
