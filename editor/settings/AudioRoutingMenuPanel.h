#pragma once

#include "MenuPanelComponentBase.h"
#include "RoutingComponent.h"

#include <memory>

class PalvexAudioProcessor;

/**
    The panel of the settings window's Audio tab: one RoutingComponent for the
    processor, with the content height that it needs.

    Threads: message thread only.
*/
class AudioRoutingMenuPanel : public MenuPanelComponentBase
{
public:
    /** Builds the routing component for the processor. */
    explicit AudioRoutingMenuPanel (PalvexAudioProcessor& processor);

    /** Deletes the routing component. */
    ~AudioRoutingMenuPanel() override;

    /** Places the routing component and computes the content height. */
    void resized() override;

    /** Builds the rows again and computes the content height. */
    void refresh() override;

    RoutingComponent& getRoutingComponent() noexcept { return *routing; }

private:
    void updateContentHeight();

    PalvexAudioProcessor& processor;
    std::unique_ptr<RoutingComponent> routing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRoutingMenuPanel)
};
