/*
 * Loads one built plug-in through a JUCE format manager that holds only the one format asked for,
 * and scans the file once into descriptions in the constructor. createInstance and destroyInstance
 * pump messages around creation and deletion, so messages the plug-in posts run while it exists
 * and after it is gone.
 */
#include "HostedDeliverable.h"

#include "support/TestHelpers.h"

HostedDeliverable::HostedDeliverable (Format formatToLoad)
    : format (formatToLoad)
{
    if (format == Format::vst2)
        formatManager.addFormat (new juce::VSTPluginFormat());
    else
        formatManager.addFormat (new juce::VST3PluginFormat());

    // The single format added above sits at index 0; a file with no plug-in in it leaves
    // descriptions empty.
    if (auto* pluginFormat = formatManager.getFormat (0))
        pluginFormat->findAllTypesForFile (descriptions, getDeliverableFile (format).getFullPathName());
}

HostedDeliverable::~HostedDeliverable()
{
    // The body runs before the members are destroyed, so pending messages are handled while the
    // format manager still exists.
    testing_support::pumpMessages (10);
}

juce::String HostedDeliverable::getFormatName (Format format)
{
    return format == Format::vst2 ? "VST" : "VST3";
}

juce::File HostedDeliverable::getDeliverableFile (Format format)
{
    return juce::File (format == Format::vst2 ? LINVERO_VST2_FILE : LINVERO_VST3_BUNDLE);
}

std::unique_ptr<juce::AudioPluginInstance> HostedDeliverable::createInstance (double sampleRate, int blockSize, juce::String& error)
{
    if (descriptions.isEmpty())
    {
        error = "no plug-in found in " + getDeliverableFile (format).getFullPathName();
        return nullptr;
    }

    auto instance = formatManager.createPluginInstance (*descriptions.getFirst(), sampleRate, blockSize, error);
    testing_support::pumpMessages (10);
    return instance;
}

void HostedDeliverable::destroyInstance (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    if (instance == nullptr)
        return;

    instance->releaseResources();
    testing_support::pumpMessages (10);
    instance.reset();
    testing_support::pumpMessages (10);
}
