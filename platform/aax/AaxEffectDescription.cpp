/*
 * Builds the AAX description of the effect from a processor: fixed identifiers and names, then one
 * component for each pair of main-bus stem formats that every host supports and the processor
 * accepts. getStemFormats numbers the layouts into stem-format codes once; the constructor tries
 * each input and output pair through addComponent, which asks findLayoutForMainBuses for a layout
 * with every further bus disabled. The C description holds raw pointers into the object's own
 * strings and vectors, taken last, so they stay valid only while those members are neither changed
 * nor moved.
 */
#include "AaxEffectDescription.h"

namespace
{
// The project names its AAX category by the AAX interface's enumerator; this is
// that enumerator's value, the sound-field category bit.
[[maybe_unused]] constexpr uint32_t ePlugInCategory_SoundField = 0x200;

// Indices 0 to 12 are the layouts up to 7.1 in getStemFormats; higher ones go only to hosts that
// announce them.
constexpr int highestIndexEveryHostSupports = 12;
} // namespace

namespace platform
{
const std::vector<AaxEffectDescription::StemFormat>& AaxEffectDescription::getStemFormats()
{
    static const std::vector<StemFormat> formats = []
    {
        using Set = juce::AudioChannelSet;

        const Set layouts[] = { Set::mono(),
                                Set::stereo(),
                                Set::createLCR(),
                                Set::createLCRS(),
                                Set::quadraphonic(),
                                Set::create5point0(),
                                Set::create5point1(),
                                Set::create6point0(),
                                Set::create6point1(),
                                Set::create7point0SDDS(),
                                Set::create7point1SDDS(),
                                Set::create7point0(),
                                Set::create7point1(),
                                Set::create7point0point2(),
                                Set::create7point1point2(),
                                Set::ambisonic (1),
                                Set::ambisonic (2),
                                Set::ambisonic (3) };

        std::vector<StemFormat> result;

        // The code's index is the array position, so this order must match AaxDescription.h;
        // stereo at position 1 with 2 channels gives (1 << 16) | 2 = 0x10002.
        for (int i = 0; i < juce::numElementsInArray (layouts); ++i)
            result.push_back ({ LINVERO_AAX_STEM_FORMAT (i, layouts[i].size()), layouts[i] });

        return result;
    }();

    return formats;
}

bool AaxEffectDescription::isSupportedByEveryHost (uint32_t stemFormat) noexcept
{
    // Only the index half of the code counts, read as signed: the NONE format has index -100 and
    // so passes.
    return LINVERO_AAX_STEM_FORMAT_INDEX (stemFormat) <= highestIndexEveryHostSupports;
}

// Starts from every bus's default layout, lets the main input and then the main output bus take
// the requested sets (isLayoutSupported may adjust currentLayout), and succeeds only when the
// input still holds its set, any preferred configurations contain the result and the processor
// accepts it with the side buses disabled; fullLayout is written only on success.
bool AaxEffectDescription::findLayoutForMainBuses (const juce::AudioProcessor& processor,
                                                   const juce::AudioChannelSet& mainInput,
                                                   const juce::AudioChannelSet& mainOutput,
                                                   juce::AudioProcessor::BusesLayout& fullLayout)
{
    juce::AudioProcessor::BusesLayout currentLayout;

    for (const auto isInput : { true, false })
        for (int i = 0; i < processor.getBusCount (isInput); ++i)
            if (auto* bus = processor.getBus (isInput, i))
                (isInput ? currentLayout.inputBuses : currentLayout.outputBuses).add (bus->getDefaultLayout());

    // A processor without an input bus skips this check; mainInput is then the disabled set of the
    // NONE format.
    if (auto* bus = processor.getBus (true, 0))
        if (! bus->isLayoutSupported (mainInput, &currentLayout))
            return false;

    if (auto* bus = processor.getBus (false, 0))
        if (! bus->isLayoutSupported (mainOutput, &currentLayout))
            return false;

    // Taking the output layout may have changed the input layout again.
    if (processor.getBusCount (true) > 0 && currentLayout.getMainInputChannelSet() != mainInput)
        return false;

   #ifdef JucePlugin_PreferredChannelConfigurations
    const short configs[][2] = { JucePlugin_PreferredChannelConfigurations };

    if (! juce::AudioProcessor::containsLayout (currentLayout, configs))
        return false;
   #endif

    // Only the main buses are described; any further bus is switched off.
    auto onlyMains = currentLayout;

    for (int i = 1; i < onlyMains.inputBuses.size(); ++i)
        onlyMains.inputBuses.getReference (i) = juce::AudioChannelSet::disabled();

    for (int i = 1; i < onlyMains.outputBuses.size(); ++i)
        onlyMains.outputBuses.getReference (i) = juce::AudioChannelSet::disabled();

    // The processor may refuse this reduced layout even though the buses accepted the full one.
    if (! processor.checkBusesLayoutSupported (onlyMains))
        return false;

    fullLayout = onlyMains;
    return true;
}

//==============================================================================
AaxEffectDescription::AaxEffectDescription (const juce::AudioProcessor& processor)
    : effectIdentifier (JUCE_STRINGIFY (JucePlugin_AAXIdentifier)),
      manufacturerName (JucePlugin_Manufacturer),
      packageNames { JucePlugin_Desc, JucePlugin_Name }
{
    // The plug-in's name goes first and removeDuplicates keeps the first of equal names, so it
    // stays the first effect name even when an alternate name repeats it.
    auto names = processor.getAlternateDisplayNames();
    names.insert (0, JucePlugin_Name);
    names.removeDuplicates (false);

    for (const auto& name : names)
        effectNames.push_back (name.toStdString());

    const StemFormat noFormat { LINVERO_AAX_STEM_FORMAT_NONE, juce::AudioChannelSet::disabled() };
    const auto& formats = getStemFormats();
    // A side without buses gets only the NONE format, so the loops still run once for it and pair
    // it with each format of the other side.
    const auto inputs = processor.getBusCount (true) > 0 ? formats : std::vector<StemFormat> { noFormat };
    const auto outputs = processor.getBusCount (false) > 0 ? formats : std::vector<StemFormat> { noFormat };

    // With buses on both sides this tries 13 × 13 = 169 pairs; each becomes a component only if
    // the processor takes it.
    for (const auto& input : inputs)
        for (const auto& output : outputs)
            if (isSupportedByEveryHost (input.code) && isSupportedByEveryHost (output.code))
                addComponent (processor, input, output);

    // The pointers are taken after every string is in place, since growing the string vectors
    // could move them.
    for (const auto& name : packageNames)
        packageNamePointers.push_back (name.c_str());

    for (const auto& name : effectNames)
        effectNamePointers.push_back (name.c_str());

    description.effectIdentifier = effectIdentifier.c_str();
    description.manufacturerName = manufacturerName.c_str();
    description.packageNames = packageNamePointers.data();
    description.numPackageNames = (int32_t) packageNamePointers.size();
    description.packageVersion = (uint32_t) JucePlugin_VersionCode;
    description.effectNames = effectNamePointers.data();
    description.numEffectNames = (int32_t) effectNamePointers.size();
    description.category = (uint32_t) JucePlugin_AAXCategory;
    description.components = components.data();
    description.numComponents = (int32_t) components.size();
}

void AaxEffectDescription::addComponent (const juce::AudioProcessor& processor, const StemFormat& input, const StemFormat& output)
{
    juce::AudioProcessor::BusesLayout fullLayout;

    if (! findLayoutForMainBuses (processor, input.layout, output.layout, fullLayout))
        return;

    const auto& in = fullLayout.getMainInputChannelSet();
    const auto& out = fullLayout.getMainOutputChannelSet();

    LinveroAaxComponent component {};
    component.inputStemFormat = input.code;
    component.outputStemFormat = output.code;
    component.manufacturerId = (uint32_t) JucePlugin_AAXManufacturerCode;
    component.productId = (uint32_t) JucePlugin_AAXProductId;
    component.canBypass = JucePlugin_AAXDisableBypass ? 0 : 1;
    component.multiMonoSupported = JucePlugin_AAXDisableMultiMono ? 0 : 1;
    // The ids are derived from the main sets fullLayout ended with, not from the stem codes.
    component.plugInIdNative = (uint32_t) processor.getAAXPluginIDForMainBusConfig (in, out, false);

   #if ! defined(JucePlugin_AAXDisableAudioSuite) || ! JucePlugin_AAXDisableAudioSuite
    // Without this block plugInIdAudioSuite stays 0 from the zeroed component, which the header
    // reads as no AudioSuite variant.
    component.plugInIdAudioSuite = (uint32_t) processor.getAAXPluginIDForMainBusConfig (in, out, true);
   #endif

    // Hosts tell the layouts apart by these ids, so no two components may share one.
    jassert (std::none_of (components.begin(), components.end(), [&] (const auto& c)
                           { return c.plugInIdNative == component.plugInIdNative; }));

    // Components follow the constructor's loop order, input format outer and output inner, which
    // is the index ACFRegisterComponent is given.
    components.push_back (component);
}
} // namespace platform
