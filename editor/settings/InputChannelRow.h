#pragma once

#include "MenuComponentBase.h"
#include "editor/components/TranslatableComponent.h"
#include "core/AttributeObserver.h"

#include <memory>

class IntListAttribute;
class PalvexAudioProcessor;

/**
    One row of the input-routing panel: a device channel's short name and a
    combo box of the host's input channels (item id = input index + 1).

    Picking an input writes it into the row's entry of the mapping; the entry
    that held the picked input before gets the row's old input, so a mapping
    that is a permutation stays one. The row observes the mapping for its whole
    life and shows the mapping's entry after every change.

    An entry that names no input (negative, or not below the input count) shows
    no selection and is never replaced by "no input"; a row whose position lies
    beyond the end of the mapping reads and writes nothing.

    Threads: message thread only. The mapping's entries are read and written
    under its read lock, which keeps a state load from replacing the list
    meanwhile.
*/
class InputChannelRow : public MenuComponentBase,
                        public juce::Component,
                        public juce::SettableTooltipClient,
                        public TranslatableComponent<InputChannelRow*>,
                        public juce::ComboBox::Listener,
                        public AttributeObserver
{
public:
    /** Builds the row for the channel-name index, at that channel's position in the processor's layout. */
    InputChannelRow (IntListAttribute& mapping, PalvexAudioProcessor& processor, int channelNameIndex);

    /** Deletes the label and the combo box and stops observing the mapping. */
    ~InputChannelRow() override;

    /** Places the label and the combo box. */
    void resized() override;

    /** Sets the combo box's tooltip and fills it again. */
    void updateTranslation() override;

    /** Rebuilds the combo box's items and selects the mapping's entry (with an asynchronous notification). */
    void fillComboBox();

    /** Applies a picked input to the mapping by the exchange rule and tells the mapping's observers. */
    void comboBoxChanged (juce::ComboBox* comboBoxThatHasChanged) override;

    /** Shows the mapping's entry after a change of the mapping. */
    void attributeChanged (const AttributeChange& change) override;

    //==============================================================================
    /** The row's position in the mapping. */
    size_t getMappingPosition() const noexcept { return mappingPosition; }

    /** The number of inputs offered. */
    juce::uint64 getInputCount() const noexcept { return inputCount; }

    juce::Label& getChannelLabel() noexcept { return *channelLabel; }
    juce::ComboBox& getComboBox() noexcept { return *comboBox; }

    /** Applies the exchange rule to a list: position gets picked and the first entry that held picked gets the
        position's old value. Returns false, leaving the list alone, when position lies outside it or picked is negative. */
    static bool exchangeEntries (std::vector<int>& entries, size_t position, int picked);

private:
    IntListAttribute* getMapping() const;
    int readEntry() const;

    PalvexAudioProcessor& processor;
    juce::WeakReference<Attribute> mapping;
    size_t mappingPosition = 0;
    juce::uint64 inputCount = 0;
    std::unique_ptr<juce::Label> channelLabel;
    std::unique_ptr<juce::ComboBox> comboBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputChannelRow)
};
