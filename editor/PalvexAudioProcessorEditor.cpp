/*
 * Editor that shows start and stop buttons and, while the processor is inactive with a message,
 * draws that message centred on a dark background; the processor can change the state later by
 * posting an EditorInactiveMessage.
 */
#include "PalvexAudioProcessorEditor.h"

#include "../core/PalvexAudioProcessor.h"

PalvexAudioProcessorEditor::PalvexAudioProcessorEditor (PalvexAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    processor.editorOpened();
    // Inactive only when the processor is not active and its text is non-empty, so an empty text
    // never blanks the view.
    inactive = ! processor.isActive() && processor.getInactiveText().isNotEmpty();
    inactiveText = processor.getInactiveText();

    startButton.setButtonText ("Start");
    stopButton.setButtonText ("Stop");
    addAndMakeVisible (startButton);
    addAndMakeVisible (stopButton);
    startButton.setBounds (10, 10, 95, 32);
    stopButton.setBounds (115, 10, 95, 32);
    setSize (220, 350);
}

PalvexAudioProcessorEditor::~PalvexAudioProcessorEditor()
{
    // The processor learns which editor is going before it hears that the editor closed.
    processor.editorBeingDeleted (this);
    processor.editorClosed();
}

void PalvexAudioProcessorEditor::updateDeviceStatus()
{
    repaint();
}

void PalvexAudioProcessorEditor::handleMessage (const juce::Message& message)
{
    if (auto* m = dynamic_cast<const EditorInactiveMessage*> (&message))
    {
        inactive = m->inactive;
        inactiveText = m->text;
        repaint();
    }
}

void PalvexAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));

    if (inactive)
    {
        g.setColour (juce::Colours::white);
        g.setFont (18.0f);
        g.drawFittedText (inactiveText, getLocalBounds().reduced (10), juce::Justification::centred, 4);
    }
}
