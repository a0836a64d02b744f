/*
 * Builds one row per channel of the processor's layout under a heading and stacks them. Everything
 * is rebuilt whenever the mapping reports a change. Commit and revert go straight to the mapping.
 */
#include "RoutingComponent.h"

#include "core/IntListAttribute.h"
#include "core/PalvexAudioProcessor.h"

RoutingComponent::RoutingComponent (PalvexAudioProcessor& processorToUse)
    : TranslatableComponent<RoutingComponent*> (this),
      processor (processorToUse),
      mapping (processorToUse.channelMapping)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    rebuildRows();
}

RoutingComponent::~RoutingComponent()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    deleteChildren();
}

void RoutingComponent::deleteChildren()
{
    // The heading was added last.
    heading.reset();

    // Rows are released from the back, the reverse of the order in which they were created.
    while (! rows.empty())
        rows.pop_back();
}

InputChannelRow* RoutingComponent::getRow (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumRows()) ? rows[(size_t) index].get() : nullptr;
}

void RoutingComponent::rebuildRows()
{
    deleteChildren();

    for (const auto channelNameIndex : processor.getChannelLayout())
    {
        rows.push_back (std::make_unique<InputChannelRow> (mapping, processor, channelNameIndex));
        addAndMakeVisible (*rows.back());
    }

    heading = std::make_unique<juce::Label> ("InputRoutingLabel", juce::String (mapping.getLabel().c_str()));
    addAndMakeVisible (*heading);
    heading->setJustificationType (juce::Justification::centredLeft);
    heading->setEditable (false, false, false);
    heading->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    heading->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    // Uses the current position and width, so before the owner lays it out the rows get width 0.
    layoutRows (getY(), getWidth());
}

int RoutingComponent::layoutRows (int y, int width)
{
    if (heading != nullptr)
        heading->setBounds (8, 0, 180, headingHeight);

    size_t numEntries = 0;

    {
        const juce::ScopedReadLock sl (mapping.getLock());
        // Only the size is read under the mapping's lock; the rows are then placed from it.
        numEntries = mapping.size();
    }

    auto rowTop = headingHeight;
    // Two rows of 30 land at y 36 and 66, total becomes 48 + 60 = 108, the component is 118 high
    // and 120 is returned.
    auto total = 48;

    // Rows beyond the end of the mapping have no entry to show and keep an empty size.
    for (size_t i = 0; i < numEntries && i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        const auto h = row.getPreferredHeight();
        row.setBounds (0, rowTop, width, h);
        rowTop += h;
        total += h;
    }

    setBounds (0, y, width, total + 10);
    return total + 12;
}

void RoutingComponent::attributeChanged (const AttributeChange&)
{
    // Every change rebuilds all rows, so layout changes and edits alike replace the row objects.
    rebuildRows();
}

void RoutingComponent::commit()
{
    const juce::ScopedReadLock sl (mapping.getLock());
    mapping.commit();
}

void RoutingComponent::revert()
{
    mapping.revert();
}
