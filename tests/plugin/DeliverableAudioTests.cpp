// The channel layouts each deliverable accepts, and that audio passes through unchanged.

#include "HostedDeliverable.h"
#include "HostedInstanceTest.h"
#include "Vst2Interface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct LayoutCase
{
    HostedDeliverable::Format format;
    int numChannels;
    bool accepted;
};

// Builds the gtest parameter name from format and channel count, for example "VST3_6ch". It is
// unique within each case list, because no list repeats a format and count pair.
std::string layoutCaseName (const testing::TestParamInfo<LayoutCase>& info)
{
    return (info.param.format == HostedDeliverable::Format::vst2 ? "VST2_" : "VST3_")
           + std::to_string (info.param.numChannels) + "ch";
}

// Lets gtest print a case readably, such as "VST2, 4 channels", in failure messages instead of
// dumping the struct's bytes.
void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << (c.format == HostedDeliverable::Format::vst2 ? "VST2, " : "VST3, ") << c.numChannels << " channels";
}

// Builds one input and one output bus, both with JUCE's canonical set for this count. The tests
// compare the plug-in's current layout against this same value.
juce::AudioProcessor::BusesLayout layoutOf (int numChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numChannels));
    return layout;
}

// The VST2 speaker arrangement type of the canonical layout with this many channels
// (fst marks some of these names as not yet documented).
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
int vst2ArrangementTypeFor (int numChannels)
{
    // Only counts 1, 2, 4 and 6 appear in the case lists; any other count falls to the
    // user-defined type.
    switch (numChannels)
    {
        case 1:
            return Vst2::kSpeakerArrMono;
        case 2:
            return Vst2::kSpeakerArrStereo;
        case 4:
            return Vst2::kSpeakerArr40Music;
        case 6:
            return Vst2::kSpeakerArr51;
        default:
            return Vst2::kSpeakerArrUserDefined;
    }
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

// A signal that differs in every channel and sample, with values of every size and sign.
void fillKnownSignal (juce::AudioBuffer<float>& buffer, int blockIndex)
{
    // Sample index n runs on across blocks, so block 1 starts at n = 512 and the blocks form one
    // continuous signal. The frequency factor ch + 1 and the 1.0e-3 * ch offset make the channels
    // differ. Every 97th sample gets an extra 1.5, so values go beyond ±1; at n = 0 on channel 0,
    // sin(0) + 0 + 1.5 = 1.5.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto n = blockIndex * buffer.getNumSamples() + i;
            samples[i] = 0.9f * std::sin ((float) n * 0.013f * (float) (ch + 1)) + 1.0e-3f * (float) ch
                         + ((n % 97) == 0 ? 1.5f : 0.0f);
        }
    }
}

// Compares raw bytes rather than float values, so 0.0 against -0.0 counts as a difference. Channel
// count and length are taken from a, so b must be at least as large. A whole channel is compared
// first, and a per-sample search runs only to describe the first mismatch.
bool buffersAreBitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, juce::String& firstDifference)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
    {
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) == 0)
            continue;

        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            if (std::memcmp (a.getReadPointer (ch) + i, b.getReadPointer (ch) + i, sizeof (float)) != 0)
            {
                firstDifference = "channel " + juce::String (ch) + ", sample " + juce::String (i) + ": "
                                  + juce::String (a.getSample (ch, i), 9) + " became " + juce::String (b.getSample (ch, i), 9);
                return false;
            }
        }
    }

    return true;
}

class DeliverableLayouts : public HostedInstanceTest<testing::TestWithParam<LayoutCase>>
{
protected:
    // Each case gets a fresh instance of its own format before the test body runs.
    void SetUp() override { createInstance (GetParam().format); }
};

TEST_P (DeliverableLayouts, LayoutCheck)
{
    const auto& c = GetParam();
    // Kept so that a refused layout can be shown to leave the previous layout in place.
    const auto before = instance->getBusesLayout();

    if (c.format == HostedDeliverable::Format::vst3)
    {
        // JUCE's VST3 host asks the plug-in (setBusArrangements) before it takes a layout.
        EXPECT_EQ (instance->checkBusesLayoutSupported (layoutOf (c.numChannels)), c.accepted);
        EXPECT_EQ (instance->setBusesLayout (layoutOf (c.numChannels)), c.accepted);
        EXPECT_EQ (instance->getBusesLayout() == (c.accepted ? layoutOf (c.numChannels) : before), true);
        return;
    }

    // JUCE's VST2 host accepts any count up to the effect record's 6 without asking the
    // plug-in, so the plug-in's own answer is read from its speaker-arrangement call.
    Vst2::VstSpeakerArrangement input {}, output {};
    // Input and output get the same arrangement, matching the equal bus counts that layoutOf
    // builds for VST3.
    input.type = output.type = vst2ArrangementTypeFor (c.numChannels);
    input.numChannels = output.numChannels = c.numChannels;

    // Sends the request straight to the effect's dispatcher. The value argument carries the input
    // arrangement's address and the pointer argument carries the output's. A return of 1 means the
    // plug-in accepts the arrangement, 0 means it refuses.
    const auto answer = juce::VSTPluginFormat::dispatcher (instance.get(), Vst2::effSetSpeakerArrangement, 0,
                                                           (juce::pointer_sized_int) &input, &output, 0.0f);
    EXPECT_EQ (answer, c.accepted ? 1 : 0);
}

using DeliverablePassThrough = DeliverableLayouts;

TEST_P (DeliverablePassThrough, AudioPassesUnchanged)
{
    const auto& c = GetParam();
    // The layout is set before prepareToPlay, so the plug-in is prepared with the channel count
    // under test.
    ASSERT_TRUE (instance->setBusesLayout (layoutOf (c.numChannels)));
    instance->prepareToPlay (sampleRate, blockSize);
    ASSERT_EQ (instance->getTotalNumInputChannels(), c.numChannels);
    ASSERT_EQ (instance->getTotalNumOutputChannels(), c.numChannels);

    // Four consecutive blocks on one instance, so state carried from one block into the next would
    // show as a change.
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> expected (c.numChannels, blockSize);
        fillKnownSignal (expected, block);
        // Processing works in place on this copy; expected stays untouched for the comparison.
        juce::AudioBuffer<float> buffer (expected);
        juce::MidiBuffer midi;

        instance->processBlock (buffer, midi);

        juce::String difference;
        EXPECT_TRUE (buffersAreBitIdentical (expected, buffer, difference)) << "block " << block << ", " << difference;
        // The plug-in must not add MIDI output to the block.
        EXPECT_TRUE (midi.isEmpty()) << "block " << block;
    }
}

// Four channels are expected to be refused in both formats, while 1, 2 and 6 are accepted.
const LayoutCase layoutCases[] = {
    { HostedDeliverable::Format::vst2, 1, true },
    { HostedDeliverable::Format::vst2, 2, true },
    { HostedDeliverable::Format::vst2, 4, false },
    { HostedDeliverable::Format::vst2, 6, true },
    { HostedDeliverable::Format::vst3, 1, true },
    { HostedDeliverable::Format::vst3, 2, true },
    { HostedDeliverable::Format::vst3, 4, false },
    { HostedDeliverable::Format::vst3, 6, true },
};

// The four-channel count is left out here because this test asserts that setBusesLayout succeeds.
const LayoutCase passThroughCases[] = {
    { HostedDeliverable::Format::vst2, 1, true },
    { HostedDeliverable::Format::vst2, 2, true },
    { HostedDeliverable::Format::vst2, 6, true },
    { HostedDeliverable::Format::vst3, 1, true },
    { HostedDeliverable::Format::vst3, 2, true },
    { HostedDeliverable::Format::vst3, 6, true },
};

// Both suites share the "Deliverables" prefix but take different case lists.
INSTANTIATE_TEST_SUITE_P (Deliverables, DeliverableLayouts, testing::ValuesIn (layoutCases), layoutCaseName);
INSTANTIATE_TEST_SUITE_P (Deliverables, DeliverablePassThrough, testing::ValuesIn (passThroughCases), layoutCaseName);
} // namespace
