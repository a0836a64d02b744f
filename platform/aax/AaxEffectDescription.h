#pragma once

#include "AaxDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace platform
{
/**
    The AAX description of the plug-in, built the way JUCE's AAX wrapper builds it.

    Every pair of input and output stem formats whose layouts the processor
    accepts (its buses and its preferred channel configurations) becomes one
    component, with JUCE's per-layout plug-in ids asked from the processor.
    The plain-struct view points into this object.

    Threads: build it on the message thread or with the message manager
    locked; read it from any thread afterwards.
*/
class AaxEffectDescription
{
public:
    /** Describes a processor that was created for AAX. */
    explicit AaxEffectDescription (const juce::AudioProcessor& processor);

    /** The plain-struct view, valid while this object lives. */
    const LinveroAaxDescription& getDescription() const noexcept { return description; }

    //==============================================================================
    /** A stem format offered to hosts, with the JUCE layout it stands for. */
    struct StemFormat
    {
        uint32_t code;
        juce::AudioChannelSet layout;
    };

    /** The stem formats, in the order the components are searched. */
    static const std::vector<StemFormat>& getStemFormats();

    /** True if a host that announces no stem-format support takes this format. */
    static bool isSupportedByEveryHost (uint32_t stemFormat) noexcept;

    /** Finds the bus layout for a pair of main-bus layouts; false if the processor cannot take the pair. */
    static bool findLayoutForMainBuses (const juce::AudioProcessor& processor,
                                        const juce::AudioChannelSet& mainInput,
                                        const juce::AudioChannelSet& mainOutput,
                                        juce::AudioProcessor::BusesLayout& fullLayout);

private:
    void addComponent (const juce::AudioProcessor& processor, const StemFormat& input, const StemFormat& output);

    std::string effectIdentifier, manufacturerName;
    std::vector<std::string> packageNames, effectNames;
    std::vector<const char*> packageNamePointers, effectNamePointers;
    std::vector<LinveroAaxComponent> components;
    LinveroAaxDescription description {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AaxEffectDescription)
};
} // namespace platform
