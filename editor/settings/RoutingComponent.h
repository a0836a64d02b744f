#pragma once

#include "AttributeControllerBase.h"
#include "InputChannelRow.h"

#include <memory>
#include <vector>

class IntListAttribute;
class PalvexAudioProcessor;

/**
    The content of the input-routing panel: the heading "Input Routing" and
    one InputChannelRow per position of the processor's current channel layout.

    The rows observe and edit the processor's "ChannelMapping"; this component
    only builds and places them, and commits or reverts the mapping on request.

    Threads: message thread only.
*/
class RoutingComponent : public juce::Component,
                         public juce::SettableTooltipClient,
                         public TranslatableComponent<RoutingComponent*>,
                         public AttributeControllerBase
{
public:
    /** Builds the rows for the processor's layout, editing its "ChannelMapping". */
    explicit RoutingComponent (PalvexAudioProcessor& processor);

    /** Deletes the heading and the rows, the last child first. */
    ~RoutingComponent() override;

    /** Builds the heading and the rows again for the processor's current layout. */
    void rebuildRows();

    /** Places the heading and the rows (as far as the mapping reaches) and itself at y; returns the height to reserve below y. */
    int layoutRows (int y, int width);

    /** Builds the rows again, whatever changed. */
    void attributeChanged (const AttributeChange& change) override;

    /** Accepts the mapping's edits. */
    void commit() override;

    /** Restores the mapping's committed list and tells its observers. */
    void revert() override;

    //==============================================================================
    int getNumRows() const noexcept { return (int) rows.size(); }
    InputChannelRow* getRow (int index) const noexcept;
    juce::Label* getHeading() const noexcept { return heading.get(); }

    static constexpr int headingHeight = 36;

private:
    void deleteChildren();

    PalvexAudioProcessor& processor;
    IntListAttribute& mapping;
    std::vector<std::unique_ptr<InputChannelRow>> rows;
    std::unique_ptr<juce::Label> heading;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingComponent)
};
