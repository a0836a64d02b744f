#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    One built plug-in deliverable (the VST2 .so or the VST3 bundle), found and
    instantiated through JUCE's own hosting classes as a host does it.

    Threads: everything on the message thread (the thread that runs main()).
*/
class HostedDeliverable
{
public:
    enum class Format
    {
        vst2,
        vst3
    };

    /** Scans the deliverable of the given format. */
    explicit HostedDeliverable (Format formatToLoad);
    ~HostedDeliverable();

    /** The name JUCE gives the format ("VST" or "VST3"). */
    static juce::String getFormatName (Format format);

    /** The built file: the VST2 shared object or the VST3 bundle folder. */
    static juce::File getDeliverableFile (Format format);

    Format getFormat() const noexcept { return format; }

    /** The descriptions the scan found; a deliverable holds exactly one plug-in. */
    const juce::OwnedArray<juce::PluginDescription>& getDescriptions() const noexcept { return descriptions; }

    /** Creates an instance of the first description, or returns nullptr and sets the error. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& error);

    /** Releases and deletes an instance, letting pending messages run before and after. */
    static void destroyInstance (std::unique_ptr<juce::AudioPluginInstance> instance);

private:
    Format format;
    juce::AudioPluginFormatManager formatManager;
    juce::OwnedArray<juce::PluginDescription> descriptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedDeliverable)
};
