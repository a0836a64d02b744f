// Blocks longer than the maximum a host announced, lengths and bus arrays a host should not
// send, VST2 block sizes changed while processing, and the host's transport in long blocks,
// handed to each deliverable through its raw
// processing interface, as such hosts do.

#include "HostedDeliverable.h"
#include "HostedInstanceTest.h"
#include "PluginStateBytes.h"
#include "SimulatedDeviceFolder.h"
#include "Vst2Interface.h"
#include "support/AllocationGuard.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter", "-Wextra-semi", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Format = HostedDeliverable::Format;

constexpr double sampleRate = 48000.0;
constexpr int announcedMaximum = 512;
constexpr int numChannels = 2;

// The plug-in's own processing entry behind a JUCE hosting instance: the VST3
// IAudioProcessor, or the VST2 effect's processReplacing.
class RawProcessor
{
public:
    RawProcessor (juce::AudioPluginInstance& instance, Format formatToUse) : format (formatToUse)
    {
        struct Visitor : public juce::ExtensionsVisitor
        {
            void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

            ::AEffect* effect = nullptr;
            Steinberg::Vst::IComponent* component = nullptr;
        };

        Visitor visitor;
        instance.getExtensions (visitor);
        effect = reinterpret_cast<Vst2::AEffect*> (visitor.effect);

        if (visitor.component != nullptr)
            visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor);
    }

    ~RawProcessor()
    {
        if (processor != nullptr)
            processor->release();
    }

    bool isValid() const { return format == Format::vst2 ? effect != nullptr : processor != nullptr; }

    // VST2: effSetBlockSize, whether or not the effect is resumed.
    void setVst2BlockSize (int numFrames)
    {
        effect->dispatcher (effect, Vst2::effSetBlockSize, 0, numFrames, nullptr, 0.0f);
    }

    // VST2: effStopProcess and effMainsChanged 0, as a host suspends the effect.
    void suspendVst2()
    {
        effect->dispatcher (effect, Vst2::effStopProcess, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, Vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
    }

    // One block of numFrames on one stereo bus each way (null: no buses at all, as in a
    // VST3 host's flush). VST2's processReplacing returns nothing: kResultOk.
    Steinberg::tresult process (float** inputs, float** outputs, int numFrames)
    {
        return process (inputs, outputs, numFrames, inputs != nullptr ? 1 : 0, outputs != nullptr ? 1 : 0);
    }

    // The same with the VST3 bus counts given apart: a count of 1 with null channels hands the
    // count over without its bus array.
    Steinberg::tresult process (float** inputs, float** outputs, int numFrames, int numInputBuses, int numOutputBuses)
    {
        if (format == Format::vst2)
        {
            effect->processReplacing (effect, inputs, outputs, numFrames);
            return Steinberg::kResultOk;
        }

        using namespace Steinberg::Vst;

        AudioBusBuffers inputBus, outputBus;
        inputBus.numChannels = outputBus.numChannels = numChannels;
        inputBus.channelBuffers32 = inputs;
        outputBus.channelBuffers32 = outputs;

        ProcessContext context {};
        context.state = (playing ? ProcessContext::kPlaying : 0u) | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid
                        | ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid;
        context.sampleRate = sampleRate;
        context.projectTimeSamples = position;
        context.tempo = 120.0;
        context.timeSigNumerator = context.timeSigDenominator = 4;
        context.projectTimeMusic = (double) position / sampleRate * 2.0;
        context.barPositionMusic = 4.0 * std::floor (context.projectTimeMusic / 4.0);

        ProcessData data;
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = numFrames;
        data.numInputs = numInputBuses;
        data.numOutputs = numOutputBuses;
        data.inputs = inputs != nullptr ? &inputBus : nullptr;
        data.outputs = outputs != nullptr ? &outputBus : nullptr;
        data.processContext = &context;

        const auto result = processor->process (data);
        position += juce::jmax (0, numFrames);
        return result;
    }

    // The host's transport in the blocks' process context.
    bool playing = true;

private:
    Format format;
    Vst2::AEffect* effect = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    juce::int64 position = 0;
};

// Stereo channels of exactly the block's length, filled with a signal that differs in
// every channel and sample.
struct StereoChannels
{
    StereoChannels (int numFrames, int seed, float offset = 0.0f) : samples ((size_t) numChannels, std::vector<float> ((size_t) numFrames))
    {
        for (size_t ch = 0; ch < samples.size(); ++ch)
            for (size_t i = 0; i < samples[ch].size(); ++i)
                samples[ch][i] = offset + 0.9f * std::sin ((float) (seed * 7919 + (int) i) * 0.013f * (float) (ch + 1))
                                 + ((i % 97) == 0 ? 1.5f : 0.0f);

        for (auto& channel : samples)
            pointers.push_back (channel.data());
    }

    float** get() { return pointers.data(); }

    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
};

testing::AssertionResult bitIdentical (const StereoChannels& expected, const StereoChannels& actual)
{
    for (size_t ch = 0; ch < expected.samples.size(); ++ch)
    {
        const auto& a = expected.samples[ch];
        const auto& b = actual.samples[ch];

        for (size_t i = 0; i < a.size(); ++i)
            if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
                return testing::AssertionFailure() << "channel " << ch << ", frame " << i << ": "
                                                   << a[i] << " became " << b[i];
    }

    return testing::AssertionSuccess();
}

enum class Placement
{
    separate,
    inPlace,
    sharedOutput, // both output channels in one buffer, as hosts do for channels they do not use
    missingOutput // no buffer for the second output channel
};

// A host that announces 512 frames at most and then sends blocks of other lengths. JUCE's
// hosting instance prepares the plug-in as a host does (VST3: setupProcessing with
// maxSamplesPerBlock 512, bus activation, setActive, setProcessing; VST2: effSetBlockSize
// 512, effMainsChanged, effStartProcess); the blocks then go to the raw interface, past
// JUCE's own host code.
template <typename TestBase>
class RawBlockTest : public HostedInstanceTest<TestBase>
{
protected:
    void prepare (Format format, int maximumBlockSize = announcedMaximum)
    {
        ASSERT_NO_FATAL_FAILURE (this->createInstance (format));

        // JUCE's VST2 host starts with the effect record's six channels.
        juce::AudioProcessor::BusesLayout stereo;
        stereo.inputBuses.add (juce::AudioChannelSet::stereo());
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (this->instance->setBusesLayout (stereo));

        this->instance->prepareToPlay (sampleRate, maximumBlockSize);
        raw = std::make_unique<RawProcessor> (*this->instance, format);
        ASSERT_TRUE (raw->isValid());
    }

    void TearDown() override
    {
        raw.reset();
        HostedInstanceTest<TestBase>::TearDown();
    }

    // One block of numFrames with a signal chosen by seed; the audio must pass unchanged.
    // Returns the heap allocations made on this thread while the plug-in processed it.
    long processExpectingUnchangedAudio (int numFrames, int seed, Placement placement)
    {
        long allocations = 0;

        if (placement == Placement::sharedOutput || placement == Placement::missingOutput)
        {
            // The output buffer that is there holds the last channel written to it: the
            // second when both share it, the first when the second is missing.
            StereoChannels input (numFrames, seed);
            const StereoChannels expectedInput (numFrames, seed);
            StereoChannels output (numFrames, seed, 3.0f);
            float* outputs[] = { output.get()[0], placement == Placement::sharedOutput ? output.get()[0] : nullptr };

            {
                const AllocationGuard guard;
                EXPECT_EQ (raw->process (input.get(), outputs, numFrames), Steinberg::kResultOk);
                allocations = guard.getCount();
            }

            const auto& expected = expectedInput.samples[placement == Placement::sharedOutput ? 1 : 0];
            EXPECT_EQ (std::memcmp (output.samples[0].data(), expected.data(), expected.size() * sizeof (float)), 0);
            EXPECT_TRUE (bitIdentical (expectedInput, input)) << "input";
            return allocations;
        }

        const StereoChannels expected (numFrames, seed);
        StereoChannels input (numFrames, seed);
        StereoChannels separateOutput (numFrames, seed, 3.0f);
        auto& output = placement == Placement::inPlace ? input : separateOutput;

        {
            const AllocationGuard guard;
            EXPECT_EQ (raw->process (input.get(), output.get(), numFrames), Steinberg::kResultOk);
            allocations = guard.getCount();
        }

        EXPECT_TRUE (bitIdentical (expected, output));

        if (placement == Placement::separate)
            EXPECT_TRUE (bitIdentical (expected, input)) << "input";

        return allocations;
    }

    std::unique_ptr<RawProcessor> raw;
};

struct BlockCase
{
    Format format;
    int numFrames;
    Placement placement;
};

std::string blockCaseName (const testing::TestParamInfo<BlockCase>& info)
{
    const char* placements[] = { "_separate", "_inPlace", "_sharedOutput", "_missingOutput" };
    return std::string (info.param.format == Format::vst2 ? "VST2_" : "VST3_") + std::to_string (info.param.numFrames)
           + placements[(int) info.param.placement];
}

class DeliverableBlockSizes : public RawBlockTest<testing::TestWithParam<BlockCase>>
{
protected:
    void SetUp() override { prepare (GetParam().format); }
};

TEST_P (DeliverableBlockSizes, AudioPassesUnchanged)
{
    for (int block = 0; block < 2; ++block)
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        processExpectingUnchangedAudio (GetParam().numFrames, block, GetParam().placement);
    }
}

const BlockCase blockCases[] = {
    { Format::vst3, 512, Placement::separate },
    { Format::vst3, 512, Placement::inPlace },
    { Format::vst3, 513, Placement::separate },
    { Format::vst3, 513, Placement::inPlace },
    { Format::vst3, 4096, Placement::separate },
    { Format::vst3, 4096, Placement::inPlace },
    { Format::vst3, 65536, Placement::separate },
    { Format::vst3, 65536, Placement::inPlace },
    { Format::vst2, 513, Placement::separate },
    { Format::vst2, 513, Placement::inPlace },
    { Format::vst2, 4096, Placement::separate },
    { Format::vst2, 4096, Placement::inPlace },
    { Format::vst2, 65536, Placement::separate },
    { Format::vst2, 65536, Placement::inPlace },
    { Format::vst2, 512, Placement::sharedOutput },
    { Format::vst2, 4096, Placement::sharedOutput },
    { Format::vst2, 65536, Placement::sharedOutput },
    { Format::vst2, 512, Placement::missingOutput },
    { Format::vst2, 4096, Placement::missingOutput },
};

INSTANTIATE_TEST_SUITE_P (Deliverables, DeliverableBlockSizes, testing::ValuesIn (blockCases), blockCaseName);

// A VST2 host that calls effSetBlockSize between blocks while the plug-in is resumed
// (the convention is to call it while suspended) and then sends blocks of the new size.
struct BlockSizeChangeCase
{
    int preparedSize;
    std::vector<int> sizes; // each set with effSetBlockSize, then two blocks of it
    Placement placement;
};

std::string blockSizeChangeCaseName (const testing::TestParamInfo<BlockSizeChangeCase>& info)
{
    const char* placements[] = { "separate", "inPlace", "sharedOutput", "missingOutput" };
    auto name = std::to_string (info.param.preparedSize);

    for (auto size : info.param.sizes)
        name += "_" + std::to_string (size);

    return name + "_" + placements[(int) info.param.placement];
}

class DeliverableVst2BlockSizeChanges : public RawBlockTest<testing::TestWithParam<BlockSizeChangeCase>>
{
protected:
    void SetUp() override { prepare (Format::vst2, GetParam().preparedSize); }
};

TEST_P (DeliverableVst2BlockSizeChanges, AudioPassesUnchangedWithoutAllocation)
{
    const auto& c = GetParam();
    long allocations = 0;
    int seed = 0;

    for (auto size : c.sizes)
    {
        raw->setVst2BlockSize (size);

        for (int block = 0; block < 2; ++block)
        {
            SCOPED_TRACE ("block " + std::to_string (block) + " of " + std::to_string (size) + " frames");
            allocations += processExpectingUnchangedAudio (size, seed++, c.placement);
        }
    }

    EXPECT_EQ (allocations, 0) << "heap allocations while processing";
}

const BlockSizeChangeCase blockSizeChangeCases[] = {
    { 64, { 64, 4096 }, Placement::missingOutput },
    { 64, { 64, 4096 }, Placement::sharedOutput },
    { 64, { 64, 4096 }, Placement::separate },
    { 256, { 256, 1024 }, Placement::missingOutput },
    { 256, { 256, 1024 }, Placement::sharedOutput },
    { 512, { 512, 2048 }, Placement::missingOutput },
    { 512, { 512, 2048 }, Placement::sharedOutput },
    { 2048, { 256, 2048 }, Placement::missingOutput },
    { 2048, { 256, 2048 }, Placement::sharedOutput },
    { 4096, { 4096, 64 }, Placement::missingOutput },
    { 4096, { 4096, 64 }, Placement::sharedOutput },
};

INSTANTIATE_TEST_SUITE_P (Deliverables, DeliverableVst2BlockSizeChanges, testing::ValuesIn (blockSizeChangeCases), blockSizeChangeCaseName);

// A VST2 host that goes on processing after it suspended the plug-in.
class DeliverableVst2Suspended : public RawBlockTest<testing::Test>
{
protected:
    void SetUp() override { prepare (Format::vst2); }
};

TEST_F (DeliverableVst2Suspended, BlocksAfterSuspendAreSilent)
{
    processExpectingUnchangedAudio (announcedMaximum, 0, Placement::missingOutput);
    raw->suspendVst2();

    for (int numFrames : { announcedMaximum, 4096 })
    {
        const StereoChannels expectedInput (numFrames, 1);
        StereoChannels input (numFrames, 1);
        StereoChannels output (numFrames, 1, 3.0f);
        float* outputs[] = { output.get()[0], nullptr };

        raw->process (input.get(), outputs, numFrames);

        const auto& written = output.samples[0];
        EXPECT_EQ (std::count (written.begin(), written.end(), 0.0f), numFrames) << "silent frames of " << numFrames;
        EXPECT_TRUE (bitIdentical (expectedInput, input)) << numFrames << " frames";
    }
}

// Lengths a VST3 host may send besides audio blocks.
class DeliverableVst3BlockLengths : public RawBlockTest<testing::Test>
{
protected:
    void SetUp() override { prepare (Format::vst3); }
};

TEST_F (DeliverableVst3BlockLengths, NegativeLengthIsRefusedAndTouchesNothing)
{
    const StereoChannels expectedInput (announcedMaximum, 1);
    const StereoChannels expectedOutput (announcedMaximum, 1, 3.0f);
    StereoChannels input (announcedMaximum, 1);
    StereoChannels output (announcedMaximum, 1, 3.0f);

    EXPECT_NE (raw->process (input.get(), output.get(), -1), Steinberg::kResultOk);
    EXPECT_TRUE (bitIdentical (expectedInput, input));
    EXPECT_TRUE (bitIdentical (expectedOutput, output));

    ASSERT_EQ (raw->process (input.get(), output.get(), announcedMaximum), Steinberg::kResultOk);
    EXPECT_TRUE (bitIdentical (expectedInput, output)) << "the next block";
}

TEST_F (DeliverableVst3BlockLengths, FlushWithoutAudioIsAcceptedBetweenBlocks)
{
    const StereoChannels expected (4096, 2);
    StereoChannels input (4096, 2);
    StereoChannels output (4096, 2, 3.0f);

    EXPECT_EQ (raw->process (nullptr, nullptr, 0), Steinberg::kResultOk);
    ASSERT_EQ (raw->process (input.get(), output.get(), 4096), Steinberg::kResultOk);
    EXPECT_EQ (raw->process (nullptr, nullptr, 0), Steinberg::kResultOk);
    EXPECT_TRUE (bitIdentical (expected, output));
}

// A VST3 flush of 0 frames may leave the bus counts of the last block without their arrays.
TEST_F (DeliverableVst3BlockLengths, FlushLeavingBusCountsWithoutArraysIsAccepted)
{
    StereoChannels input (announcedMaximum, 3);
    StereoChannels output (announcedMaximum, 3, 3.0f);
    const StereoChannels expected (announcedMaximum, 3);

    EXPECT_EQ (raw->process (nullptr, nullptr, 0, 1, 1), Steinberg::kResultOk);
    EXPECT_EQ (raw->process (input.get(), nullptr, 0, 1, 1), Steinberg::kResultOk);
    EXPECT_EQ (raw->process (nullptr, output.get(), 0, 1, 1), Steinberg::kResultOk);

    ASSERT_EQ (raw->process (input.get(), output.get(), announcedMaximum), Steinberg::kResultOk);
    EXPECT_TRUE (bitIdentical (expected, output)) << "the next block";
}

//==============================================================================
// A VST3 block whose bus count is 1 with no bus array for it: refused at every length, within
// the announced maximum and beyond it, touching neither the input nor the output.
struct MissingArrayCase
{
    int numFrames;
    bool inputArray, outputArray;
};

std::string missingArrayCaseName (const testing::TestParamInfo<MissingArrayCase>& info)
{
    const auto& c = info.param;
    return std::to_string (c.numFrames) + (c.inputArray ? "" : "_noInputArray") + (c.outputArray ? "" : "_noOutputArray");
}

class DeliverableVst3MissingBusArrays : public RawBlockTest<testing::TestWithParam<MissingArrayCase>>
{
protected:
    void SetUp() override { prepare (Format::vst3); }
};

TEST_P (DeliverableVst3MissingBusArrays, AreRefusedTouchingNothing)
{
    const auto& c = GetParam();
    const StereoChannels expectedInput (c.numFrames, 4);
    const StereoChannels expectedOutput (c.numFrames, 4, 3.0f);
    StereoChannels input (c.numFrames, 4);
    StereoChannels output (c.numFrames, 4, 3.0f);

    EXPECT_EQ (raw->process (c.inputArray ? input.get() : nullptr, c.outputArray ? output.get() : nullptr, c.numFrames, 1, 1),
               Steinberg::kInvalidArgument);
    EXPECT_TRUE (bitIdentical (expectedInput, input));
    EXPECT_TRUE (bitIdentical (expectedOutput, output));

    ASSERT_EQ (raw->process (input.get(), output.get(), c.numFrames), Steinberg::kResultOk);
    EXPECT_TRUE (bitIdentical (expectedInput, output)) << "the next block";
}

const MissingArrayCase missingArrayCases[] = {
    { 64, false, true },
    { 64, true, false },
    { 64, false, false },
    { announcedMaximum, false, true },
    { announcedMaximum, true, false },
    { announcedMaximum, false, false },
    { 4096, false, true },
    { 4096, true, false },
    { 4096, false, false },
};

INSTANTIATE_TEST_SUITE_P (Vst3, DeliverableVst3MissingBusArrays, testing::ValuesIn (missingArrayCases), missingArrayCaseName);

//==============================================================================
// The processor follows the host's transport with MMC Start and Stop to the meter's MIDI port. A
// block longer than the announced maximum goes to it in slices; every slice must see the block's
// transport, so that one block sends at most one message.
class DeliverableVst3SlicedTransport : public RawBlockTest<testing::Test>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE (prepare (Format::vst3));

        const auto chunk = plugin_state::makeProcessorChunk ("<root>\n"
                                                             "\t<ChannelMapping>0,1,2,3,4,5</ChannelMapping>\n"
                                                             "\t<DawFollowTransport>1</DawFollowTransport>\n"
                                                             "\t<DawResetOnStop>0</DawResetOnStop>\n"
                                                             "\t<VespinConnected>0</VespinConnected>\n"
                                                             "</root>\n");
        const auto state = plugin_state::wrapAsVst3HostState (chunk, 0x4C6E7672, 0x10600);
        instance->setStateInformation (state.getData(), (int) state.getSize());
    }

    // The MMC commands in the port's log: "start", "stop" or "other", one per message.
    std::vector<std::string> loggedCommands() const
    {
        juce::StringArray lines;
        lines.addLines (device.getFolder().getChildFile ("midi.log").loadFileAsString());
        lines.removeEmptyStrings();
        std::vector<std::string> commands;

        for (const auto& line : lines)
        {
            const auto bytes = juce::StringArray::fromTokens (line, " ", "");
            const auto command = bytes.size() == 6 && bytes[0] == "F0" && bytes[1] == "7F" && bytes[3] == "06" ? bytes[4] : juce::String();
            commands.push_back (command == "06" ? "start" : (command == "07" ? "stop" : "other"));
        }

        return commands;
    }

    // The commands that one block of the given length and transport adds to the log.
    std::vector<std::string> commandsOfBlock (int numFrames, bool playing)
    {
        const auto before = loggedCommands().size();
        StereoChannels input (numFrames, 5);
        StereoChannels output (numFrames, 5);
        raw->playing = playing;
        EXPECT_EQ (raw->process (input.get(), output.get(), numFrames), Steinberg::kResultOk);

        const auto after = loggedCommands();
        return { after.begin() + (std::ptrdiff_t) std::min (before, after.size()), after.end() };
    }

    SimulatedDeviceFolder device;
};

TEST_F (DeliverableVst3SlicedTransport, EachLongBlockSendsOneMessageForItsTransport)
{
    // The device link finds the meter and opens its port some time after the instance is made:
    // short stopped and playing blocks until a start reaches the port.
    const auto portOpen = testing_support::pumpMessagesUntil ([&]
    {
        commandsOfBlock (64, false);
        return commandsOfBlock (64, true) == std::vector<std::string> { "start" };
    }, 60000);
    ASSERT_TRUE (portOpen) << "no MMC Start reached the simulated port";

    using Commands = std::vector<std::string>;
    const auto sliced = 8 * announcedMaximum + 100;
    EXPECT_EQ (commandsOfBlock (sliced, false), (Commands { "stop" }));
    EXPECT_EQ (commandsOfBlock (sliced, true), (Commands { "start" }));
    EXPECT_EQ (commandsOfBlock (sliced, true), (Commands {}));
    EXPECT_EQ (commandsOfBlock (sliced, false), (Commands { "stop" }));
    EXPECT_EQ (commandsOfBlock (sliced, false), (Commands {}));
}
} // namespace
