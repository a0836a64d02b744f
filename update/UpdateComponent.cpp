/*
 * Lays out the dialog's content at fixed positions: a top-left label, a link whose URL stays empty
 * unless the address passes isOpenableAddress, and an OK button. The button's click ends the
 * enclosing dialog's modal state.
 */
#include "UpdateComponent.h"

UpdateComponent::UpdateComponent (const juce::String& contentText, const juce::String& linkText, const juce::String& url)
    : contentLabel ("Version Update", contentText),
      downloadLink (linkText, isOpenableAddress (url) ? juce::URL (url.trim()) : juce::URL()),
      okButton ("OK")
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    setSize (width, height);

    contentLabel.setBounds (10, 10, getWidth() - 20, 80);
    contentLabel.setJustificationType (juce::Justification::topLeft);
    contentLabel.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    addAndMakeVisible (contentLabel);

    downloadLink.setBounds (10, 90, getWidth() - 20, 22);
    downloadLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xff007aff));

    // An address that is not opened is still shown.
    if (! isOpenableAddress (url))
        downloadLink.setTooltip (url);

    addAndMakeVisible (downloadLink);

    okButton.setBounds (10, 130, getWidth() - 20, 22);
    okButton.addListener (this);
    addAndMakeVisible (okButton);
}

UpdateComponent::~UpdateComponent()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    okButton.removeListener (this);

    // Detaches the children before the member objects are destroyed.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);
}

void UpdateComponent::buttonClicked (juce::Button*)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (1234);
}

bool UpdateComponent::isOpenableAddress (const juce::String& address)
{
    const juce::URL url (address.trim());
    const auto scheme = url.getScheme();

    return (scheme.equalsIgnoreCase ("http") || scheme.equalsIgnoreCase ("https"))
           && url.getDomain().isNotEmpty();
}
