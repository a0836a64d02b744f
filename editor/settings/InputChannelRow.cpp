/*
 * Binds one position of an IntListAttribute to a combo box of host inputs. A pick exchanges values
 * in the list under the list's read lock and then notifies the list's observers. This row is one
 * of them, and its attributeChanged reselects the entry without sending a notification. The
 * mapping is held by weak reference, so once it is gone the row reads noEntry and writes nothing.
 */
#include "InputChannelRow.h"

#include "core/IntListAttribute.h"
#include "core/PalvexAudioProcessor.h"

namespace
{
// This value is negative, so readEntry's fallback never matches a combo box item.
constexpr int noEntry = -1;
}

InputChannelRow::InputChannelRow (IntListAttribute& mappingToEdit, PalvexAudioProcessor& processorToUse, int channelNameIndex)
    : MenuComponentBase (30),
      TranslatableComponent<InputChannelRow*> (this),
      processor (processorToUse),
      mapping (&mappingToEdit),
      mappingPosition ((size_t) processorToUse.getChannelLayoutIndex (channelNameIndex)),
      inputCount ((juce::uint64) juce::jmax (0, processorToUse.getTotalNumInputChannels()))
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const juce::String shortName (processor.getChannelShortName (channelNameIndex).c_str());

    channelLabel = std::make_unique<juce::Label> (shortName);
    channelLabel->setText (shortName, juce::dontSendNotification);
    channelLabel->setTooltip (juce::String (processor.getChannelLongName (channelNameIndex).c_str()));
    channelLabel->setJustificationType (juce::Justification::centredLeft);
    channelLabel->setEditable (false, false, false);
    channelLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    channelLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    comboBox = std::make_unique<juce::ComboBox> ("InputChannelComboBox" + juce::String (channelNameIndex));

    fillComboBox();

    addAndMakeVisible (*channelLabel);
    addAndMakeVisible (*comboBox);
    comboBox->addListener (this);
    mappingToEdit.addObserver (this);
}

InputChannelRow::~InputChannelRow()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // Deleting the combo box also drops a selection notification still pending.
    comboBox.reset();
    channelLabel.reset();

    if (auto* list = getMapping())
        list->removeObserver (this);
}

IntListAttribute* InputChannelRow::getMapping() const
{
    return static_cast<IntListAttribute*> (mapping.get());
}

int InputChannelRow::readEntry() const
{
    if (auto* list = getMapping())
    {
        const juce::ScopedReadLock sl (list->getLock());

        if (mappingPosition < list->size())
            return (*list)[mappingPosition];
    }

    return noEntry;
}

void InputChannelRow::resized()
{
    const auto h = getPreferredHeight();
    channelLabel->setBounds (22, 0, 160, h);
    comboBox->setBounds (180, 0, getWidth() - 192, h);
}

void InputChannelRow::updateTranslation()
{
    comboBox->setTooltip (juce::translate ("tt_inputRouting"));
    fillComboBox();
}

void InputChannelRow::fillComboBox()
{
    comboBox->clear (juce::dontSendNotification);

    // Ids start at 1 because id 0 means no selection. Three inputs give ids 1, 2 and 3 for entries
    // 0, 1 and 2.
    for (juce::uint64 n = 1; n <= inputCount; ++n)
        comboBox->addItem (juce::translate ("Input channel") + " " + juce::String (n), (int) n);

    const auto entry = readEntry();

    // An entry that names no input leaves the box showing nothing, and nothing is sent.
    if (entry >= 0 && (juce::uint64) entry < inputCount)
        comboBox->setSelectedId (entry + 1, juce::sendNotificationAsync);
}

bool InputChannelRow::exchangeEntries (std::vector<int>& entries, size_t position, int picked)
{
    if (position >= entries.size() || picked < 0)
        return false;

    // Example: with {0, 1, 2}, position 0 and picked 2, old is 0. Index 2 becomes 0, then index 0
    // becomes 2, giving {2, 1, 0}.
    const auto old = entries[position];

    // Only the first entry that holds picked is swapped. If no entry holds it, the old value
    // leaves the list.
    for (auto& entry : entries)
    {
        if (entry == picked)
        {
            entry = old;
            break;
        }
    }

    entries[position] = picked;
    return true;
}

void InputChannelRow::comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged)
{
    if (comboBoxThatHasChanged != comboBox.get())
        return;

    // The item index equals the input index, because items are added in input order.
    const auto picked = comboBox->getSelectedItemIndex();

    // Nothing selected (the entry names no input): the mapping stays as it is.
    if (picked < 0 || (juce::uint64) picked >= inputCount)
        return;

    auto* list = getMapping();

    if (list == nullptr)
        return;

    {
        const juce::ScopedReadLock sl (list->getLock());

        if (! exchangeEntries (*list, mappingPosition, picked))
            return;
    }

    // Observers are notified only after the read lock has been released.
    AttributeChange change { list, list };
    list->notifyObservers (change);
}

void InputChannelRow::attributeChanged (const AttributeChange& change)
{
    if (change.attribute == nullptr || change.attribute != mapping.get())
        return;

    const auto entry = readEntry();
    // An entry outside the items maps to id 0, which clears the selection.
    const auto id = juce::isPositiveAndBelow (entry, comboBox->getNumItems()) ? comboBox->getItemId (entry) : 0;
    comboBox->setSelectedId (id, juce::dontSendNotification);
}
