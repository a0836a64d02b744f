#pragma once

#include "TranslatableComponent.h"

/**
    One line of the System panel: a caption label and a value label, each
    showing the translation of a key, laid out as a row by layoutRow.

    The row owns every child component it has (the two labels and anything
    added later) and deletes them when it is destroyed.

    Threads: message thread only.
*/
class LabeledMenuComponent : public juce::Component,
                             public juce::SettableTooltipClient,
                             public TranslatableComponent<LabeledMenuComponent*>
{
public:
    /** Builds the caption label (index 0) and the value label (index 1) from their keys. */
    LabeledMenuComponent (const juce::String& captionKey, const juce::String& valueKey);

    /** Deletes every child, the last one first. */
    ~LabeledMenuComponent() override;

    /** Builds the label at index 0 (caption) or 1 (value) from a key and adds it as the last child. */
    void createLabel (int index, const juce::String& key);

    /** Places the row at y in its parent, 36 high, and its labels in it; returns the step to the next row (48). */
    int layoutRow (int y, int width);

    /** Applies the (empty) tooltip and sets both label texts again from their keys, without notification. */
    void updateTranslation() override;

    /** Hands the key on to every translatable child; the row itself keeps no key. */
    void setTranslationKey (const juce::String& key) override;

    /** The label at index 0 (caption) or 1 (value), or nullptr. */
    juce::Label* getLabel (int index) const noexcept;

    /** The key from which the label at index 0 or 1 was built. */
    juce::String getLabelKey (int index) const;

    static constexpr int rowHeight = 36;

private:
    // Children of this row, deleted with it.
    juce::Label* labels[2] = { nullptr, nullptr };
    juce::String labelKeys[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledMenuComponent)
};
