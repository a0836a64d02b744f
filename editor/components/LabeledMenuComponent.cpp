/*
 * A row of two labels, a caption and a value, each built from a translation key. The keys are kept
 * so that updateTranslation can set both texts again after a language change. The labels are
 * created as children, and the destructor deletes them together with any other child. layoutRow
 * places the row and returns the vertical step to the next one.
 */
#include "LabeledMenuComponent.h"

LabeledMenuComponent::LabeledMenuComponent (const juce::String& captionKey, const juce::String& valueKey)
    : TranslatableComponent<LabeledMenuComponent*> (this)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    createLabel (0, captionKey);
    createLabel (1, valueKey);
}

LabeledMenuComponent::~LabeledMenuComponent()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    while (getNumChildComponents() > 0)
    {
        // Taking the last child each time keeps the indices of the remaining children valid. This
        // also deletes the labels, which is why their pointers are cleared afterwards.
        auto* child = getChildComponent (getNumChildComponents() - 1);
        removeChildComponent (child);
        delete child;
    }

    labels[0] = nullptr;
    labels[1] = nullptr;
}

void LabeledMenuComponent::createLabel (int index, const juce::String& key)
{
    // An index other than 0 or 1 asserts in debug builds and creates nothing.
    if (! juce::isPositiveAndBelow (index, 2))
    {
        jassertfalse;
        return;
    }

    labelKeys[index] = key;

    auto* label = new juce::Label (key, juce::translate (key));
    // Calling again with the same index replaces the pointer, but the earlier label stays a child
    // and is still deleted with the row.
    labels[index] = label;
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (label);
}

int LabeledMenuComponent::layoutRow (int y, int width)
{
    if (labels[0] != nullptr)
        labels[0]->setBounds (8, 0, 160, rowHeight);

    if (labels[1] != nullptr)
        labels[1]->setBounds (180, 0, width - 192, rowHeight);

    setBounds (0, y, width, rowHeight);
    return rowHeight + 12;
}

void LabeledMenuComponent::updateTranslation()
{
    TranslatableComponent<LabeledMenuComponent*>::updateTranslation();

    for (int i = 0; i < 2; ++i)
        if (labels[i] != nullptr)
            labels[i]->setText (juce::translate (labelKeys[i]), juce::dontSendNotification);
}

void LabeledMenuComponent::setTranslationKey (const juce::String& key)
{
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = dynamic_cast<TranslatableComponentBase*> (getChildComponent (i)))
            child->setTranslationKey (key);
}

juce::Label* LabeledMenuComponent::getLabel (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, 2) ? labels[index] : nullptr;
}

juce::String LabeledMenuComponent::getLabelKey (int index) const
{
    return juce::isPositiveAndBelow (index, 2) ? labelKeys[index] : juce::String();
}
