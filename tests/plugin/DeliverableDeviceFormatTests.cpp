// The meter follows the format a host prepares the VST3 deliverable with while routing runs.

#include "HostedDeliverable.h"
#include "HostedInstanceTest.h"
#include "PluginStateBytes.h"
#include "SimulatedDeviceFolder.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter", "-Wextra-semi", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
constexpr juce::int32 vst2UniqueId = 0x4C6E7672; // 'Lnvr'
constexpr juce::int32 versionCode = 0x10600;

// Generous: the device link starts a second after the instance, and sanitizer builds are slow.
constexpr int deviceTimeoutMs = 60000;

struct Recording
{
    double sampleRate = 0.0;
    unsigned int numChannels = 0;
    juce::int64 length = 0;
};

// The format and length of what the simulated device's current opening has played so far, from the
// header of its 32-bit float WAV file (the test host has no audio-format readers); nothing while the file is replaced.
Recording readRecording (const juce::File& folder)
{
    juce::FileInputStream stream (folder.getChildFile ("output.wav"));

    if (! stream.openedOk() || stream.readInt() != (int) juce::ByteOrder::littleEndianInt ("RIFF"))
        return {};

    stream.readInt();

    if (stream.readInt() != (int) juce::ByteOrder::littleEndianInt ("WAVE"))
        return {};

    Recording recording;
    unsigned int bytesPerFrame = 0;

    while (! stream.isExhausted())
    {
        const auto id = stream.readInt();
        const auto size = (juce::int64) (juce::uint32) stream.readInt();
        const auto next = stream.getPosition() + size + (size & 1);

        if (id == (int) juce::ByteOrder::littleEndianInt ("fmt "))
        {
            stream.readShort(); // format tag
            recording.numChannels = (unsigned int) stream.readShort();
            recording.sampleRate = (double) (juce::uint32) stream.readInt();
            stream.readInt(); // bytes per second
            bytesPerFrame = (unsigned int) stream.readShort();
        }
        else if (id == (int) juce::ByteOrder::littleEndianInt ("data"))
        {
            recording.length = bytesPerFrame > 0 ? size / bytesPerFrame : 0;
            return recording;
        }

        if (! stream.setPosition (next))
            break;
    }

    return {};
}

// A device opening that plays on: a probe's opening closes again after a block or two.
bool isPlayingAt (const juce::File& folder, double rate)
{
    const auto recording = readRecording (folder);
    return recording.sampleRate == rate && recording.numChannels == 2 && recording.length >= (juce::int64) (rate / 2.0);
}

class Vst3DeviceFormat : public HostedInstanceTest<>
{
protected:
    void SetUp() override { createInstance (HostedDeliverable::Format::vst3); }

    // Prepares again as a VST3 host does when its rate changes: stop, deactivate, set up, activate, go on.
    void prepareThroughTheRawInterface (double rate)
    {
        struct Visitor : public juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

            Steinberg::Vst::IComponent* component = nullptr;
        };

        Visitor visitor;
        instance->getExtensions (visitor);
        ASSERT_NE (visitor.component, nullptr);

        Steinberg::Vst::IAudioProcessor* processor = nullptr;
        ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, (void**) &processor), Steinberg::kResultOk);
        ASSERT_NE (processor, nullptr);

        Steinberg::Vst::ProcessSetup setup {};
        setup.processMode = Steinberg::Vst::kRealtime;
        setup.symbolicSampleSize = Steinberg::Vst::kSample32;
        setup.maxSamplesPerBlock = 512;
        setup.sampleRate = rate;

        processor->setProcessing (false);
        EXPECT_EQ (visitor.component->setActive (false), Steinberg::kResultOk);
        EXPECT_EQ (processor->setupProcessing (setup), Steinberg::kResultOk);
        EXPECT_EQ (visitor.component->setActive (true), Steinberg::kResultOk);
        processor->setProcessing (true);
        processor->release();
    }

    SimulatedDeviceFolder device;
};

TEST_F (Vst3DeviceFormat, RoutingFollowsARateChangeOfTheHost)
{
    // A project saved while routing: routing starts once the device is found.
    const auto chunk = plugin_state::makeProcessorChunk ("<root>\n"
                                                         "\t<ChannelMapping>0,1,2,3,4,5</ChannelMapping>\n"
                                                         "\t<DawFollowTransport>0</DawFollowTransport>\n"
                                                         "\t<DawResetOnStop>0</DawResetOnStop>\n"
                                                         "\t<VespinConnected>1</VespinConnected>\n"
                                                         "</root>\n");
    const auto state = plugin_state::wrapAsVst3HostState (chunk, vst2UniqueId, versionCode);
    instance->setStateInformation (state.getData(), (int) state.getSize());
    instance->prepareToPlay (48000.0, 512);

    const auto& folder = device.getFolder();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return isPlayingAt (folder, 48000.0); }, deviceTimeoutMs))
        << "routing at 48 kHz";

    ASSERT_NO_FATAL_FAILURE (prepareThroughTheRawInterface (96000.0));

    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return isPlayingAt (folder, 96000.0); }, deviceTimeoutMs))
        << "the device plays at 96 kHz; last recording at " << readRecording (folder).sampleRate << " Hz";
}
} // namespace
