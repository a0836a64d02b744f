/*
 * Drives a full PalvexAudioProcessor against the simulated device platform, with the Vespin driver
 * and a MIDI port installed by the fixture. It reads back what the simulation recorded: MMC bytes
 * sent when the host transport starts and stops, audio the device played while routing, and
 * routing choices restored from saved state. It also checks allocation, destruction races and the
 * processor's timers. Most tests first bring the device link to DeviceFound or Routing through the
 * helpers below, then use a manual clock so device blocks run only when runBlocks is called.
 */
#include "DeviceLinkTestSupport.h"

#include "core/GlobalConfig.h"
#include "core/PalvexAudioProcessor.h"
#include "update/DelayedUpdateChecker.h"
#include "update/UpdateThread.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <iostream>

using namespace device_link_testing;

namespace
{
/** A play head whose playing state the test sets. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        return info;
    }

    std::atomic<bool> playing { false };
};

/** Sample n of channel c of the test signal: a sine on a DC offset, so it is never exactly 0. */
float signalAt (int channel, juce::int64 n)
{
    // Channel 0 stays within 0.25 to 0.75 and channel 1 within -0.75 to -0.25, so a recorded 0 is
    // always silence the device added. At n = 0 the samples are 0.5 and -0.5, and channel 1's sine
    // runs twice as fast.
    return (channel == 0 ? 0.5f : -0.5f) + 0.25f * (float) std::sin (0.01 * (double) n * (channel + 1));
}

/** A processor prepared for stereo at 48000 Hz, with the Vespin driver and its MIDI port installed. */
class ProcessorWithDevice : public testing::Test
{
protected:
    void SetUp() override
    {
        // The driver and port are installed before makeProcessor, so the device thread finds them
        // on its first probe. A test that wants them absent removes them before calling
        // makeProcessor.
        simulation().installDriver (vespinDriver);
        simulation().addMidiOutput (midiPort);
    }

    void TearDown() override
    {
        // Destroys the processor, which holds a pointer to playHead, before the fixture's own
        // members are torn down.
        processor.reset();
    }

    void makeProcessor()
    {
        processor = std::make_unique<PalvexAudioProcessor>();
        // The processor is set up for 2 inputs and 2 outputs at 48000 Hz, and the play head is
        // attached before prepareToPlay, so every later processBlock can read the transport state.
        processor->setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor->setPlayHead (&playHead);
        processor->prepareToPlay (48000.0, blockSize);
        processor->deviceHandler.startThread(); // sooner than the processor's own one-second start
    }

    AudioDeviceHandler& link() { return processor->deviceHandler; }

    void reachDeviceFound()
    {
        // The state alone is not enough for the MMC tests: hasMidiOutput is reported separately,
        // so the loop is pumped until it is set too.
        ASSERT_TRUE (waitForState (link(), DeviceState::DeviceFound));
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([this] { return link().hasMidiOutput(); }));
    }

    void reachRouting()
    {
        reachDeviceFound();
        // Routing is requested only after the device is found.
        link().requestState (DeviceState::Routing);
        ASSERT_TRUE (waitForState (link(), DeviceState::Routing));
    }

    /** Processes one block of the test signal, starting at sample position start. */
    void processSignal (juce::int64 start, int numSamples = blockSize)
    {
        // Starting at sample position start lets consecutive blocks continue one waveform. The
        // recording can then be compared sample by sample with signalAt.
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, signalAt (c, start + i));

        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    void processSilenceWhile (bool hostPlaying)
    {
        // The play state is set before the block, so the processor sees a start or stop on exactly
        // that block.
        playHead.playing = hostPlaying;
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    std::vector<juce::uint8> sentCommands() const
    {
        std::vector<juce::uint8> commands;

        // An MMC command is the six-byte SysEx F0 7F id 06 cmd F7, so index 4 is the command byte.
        // A message of any other size fails the check and is skipped rather than indexed.
        for (auto& message : simulation().getSentMidi (midiPort))
        {
            EXPECT_EQ (message.size(), 6u);

            if (message.size() == 6)
                commands.push_back (message[4]);
        }

        return commands;
    }

    static constexpr int blockSize = 512;

    // Declared first, so it resets the simulation before SetUp installs anything. Being destroyed
    // last, it clears the simulation only after the processor is gone.
    SimulationScope scope;
    TestPlayHead playHead;
    std::unique_ptr<PalvexAudioProcessor> processor;
};

//==============================================================================
struct TransportCase
{
    const char* name;
    bool follow, resetOnStart;
    // The command bytes the MIDI port must have received, in order.
    std::vector<juce::uint8> expected;
};

// Lets googletest print a case by its name in failure messages.
std::ostream& operator<< (std::ostream& os, const TransportCase& c) { return os << c.name; }

class TransportFollow : public ProcessorWithDevice,
                        public testing::WithParamInterface<TransportCase>
{
};

TEST_P (TransportFollow, HostStartAndStopSendMmc)
{
    makeProcessor();
    reachDeviceFound();
    processor->dawFollowTransport.setValue (GetParam().follow);
    processor->dawResetOnStop.setValue (GetParam().resetOnStart);

    // The first stopped block sets a baseline without sending anything. Only the change to playing
    // on the next block and the change back on the fourth block send commands, and a repeated
    // state sends none. With reset, the start sends 0x05 before 0x06, and the stop sends 0x07.
    processSilenceWhile (false);
    processSilenceWhile (true);
    processSilenceWhile (true);
    processSilenceWhile (false);
    processSilenceWhile (false);

    EXPECT_EQ (sentCommands(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (
    Attributes, TransportFollow,
    testing::Values (
        TransportCase { "FollowWithReset", true, true, { 0x05, 0x06, 0x07 } },
        TransportCase { "FollowWithoutReset", true, false, { 0x06, 0x07 } },
        TransportCase { "NoFollowWithReset", false, true, {} },
        TransportCase { "NoFollow", false, false, {} }),
    [] (const testing::TestParamInfo<TransportCase>& paramInfo) { return std::string (paramInfo.param.name); });

TEST_F (ProcessorWithDevice, ReleasingResourcesSendsStopWhenFollowing)
{
    makeProcessor();
    reachDeviceFound();

    // The first release happens while following is off, so it must send nothing. Only the second
    // release, with following on, sends 0x07.
    processor->releaseResources();
    EXPECT_TRUE (sentCommands().empty()) << "not following";

    processor->dawFollowTransport.setValue (true);
    processor->releaseResources();
    EXPECT_EQ (sentCommands(), (std::vector<juce::uint8> { 0x07 }));
}

TEST_F (ProcessorWithDevice, NoMidiOutputMeansNoMmc)
{
    simulation().removeMidiOutput (midiPort);
    makeProcessor();
    // This waits for DeviceFound directly, because reachDeviceFound would time out waiting for a
    // MIDI output that is never there. The transport changes and the release below must then run
    // without sending.
    ASSERT_TRUE (waitForState (link(), DeviceState::DeviceFound));
    processor->dawFollowTransport.setValue (true);

    processSilenceWhile (true);
    processSilenceWhile (false);
    processor->releaseResources();

    EXPECT_FALSE (link().hasMidiOutput());
}

//==============================================================================
TEST_F (ProcessorWithDevice, RoutedAudioReachesTheDeviceInOrder)
{
    simulation().setManualClock (true);
    makeProcessor();
    reachRouting();

    // Four blocks queued, five played: the fifth has nothing queued.
    for (int b = 0; b < 4; ++b)
        processSignal (b * blockSize);

    // Device blocks 0 to 3 play the four queued host blocks, and block 4 finds the queue empty and
    // plays silence.
    ASSERT_EQ (simulation().runBlocks (vespinDriver, 5), 5);

    // One block queued, two played; then two queued, one played, then the rest.
    processSignal (4 * blockSize);
    ASSERT_EQ (simulation().runBlocks (vespinDriver, 2), 2);
    processSignal (5 * blockSize);
    processSignal (6 * blockSize);
    ASSERT_EQ (simulation().runBlocks (vespinDriver, 2), 2);

    const auto recording = simulation().getLastRecording (vespinDriver);
    ASSERT_EQ (recording.audio.getNumChannels(), 2);
    // Nine device blocks ran in all, 5 + 2 + 2, so 9 × 512 = 4608 samples.
    ASSERT_EQ (recording.audio.getNumSamples(), 9 * blockSize);
    EXPECT_EQ (recording.sampleRate, 48000.0);

    // Device block k plays host sample (source[k] * blockSize + i), or silence.
    const int source[] = { 0, 1, 2, 3, -1, 4, -1, 5, 6 };

    for (int k = 0; k < 9; ++k)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                // Samples are compared for exact equality, so routing must pass them through
                // unscaled.
                const auto expected = source[k] < 0 ? 0.0f : signalAt (c, source[k] * blockSize + i);
                ASSERT_EQ (recording.audio.getSample (c, k * blockSize + i), expected)
                    << "device block " << k << ", channel " << c << ", sample " << i;
            }
}

TEST_F (ProcessorWithDevice, ChannelMappingSwapsWhatTheDeviceGets)
{
    simulation().setManualClock (true);
    makeProcessor();
    reachRouting();

    // The mapping is a swap, so either direction gives the same result: device channel 0 must get
    // host channel 1's -0.75, and device channel 1 must get 0.25.
    processor->channelMapping[0] = 1;
    processor->channelMapping[1] = 0;
    processor->channelMapping.notify();

    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int i = 0; i < blockSize; ++i)
    {
        buffer.setSample (0, i, 0.25f);
        buffer.setSample (1, i, -0.75f);
    }

    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    ASSERT_EQ (simulation().runBlocks (vespinDriver, 1), 1);

    const auto recording = simulation().getLastRecording (vespinDriver);
    ASSERT_EQ (recording.audio.getNumSamples(), blockSize);
    EXPECT_EQ (recording.audio.getSample (0, 10), -0.75f);
    EXPECT_EQ (recording.audio.getSample (1, 10), 0.25f);

    // A byte-for-byte comparison shows that the mapping changes only what the device receives,
    // never the buffer handed back to the host.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), sizeof (float) * blockSize), 0)
            << "the host's audio passes unchanged";
}

// The audio thread reads its own copy of the mapping: an edit reaches the device only
// once it is notified, and a state load replaces it at once.
TEST_F (ProcessorWithDevice, MappingReachesTheAudioThreadWhenNotified)
{
    simulation().setManualClock (true);
    makeProcessor();
    reachRouting();

    // Plays one host block through one device block and returns the last recorded sample of each
    // channel.
    const auto playOneBlock = [this]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.25f, blockSize);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.75f, blockSize);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        EXPECT_EQ (simulation().runBlocks (vespinDriver, 1), 1);

        const auto recording = simulation().getLastRecording (vespinDriver);
        const auto last = recording.audio.getNumSamples() - 1;
        return std::pair<float, float> (recording.audio.getSample (0, last), recording.audio.getSample (1, last));
    };

    const std::pair<float, float> straight (0.25f, -0.75f), swapped (-0.75f, 0.25f);

    processor->channelMapping[0] = 1;
    processor->channelMapping[1] = 0;
    // Editing the entries without notify leaves the audio thread's copy unchanged.
    EXPECT_EQ (playOneBlock(), straight) << "edited, not yet notified";

    processor->channelMapping.notify();
    EXPECT_EQ (playOneBlock(), swapped) << "notified";

    juce::MemoryBlock state;
    // The swapped mapping is saved here. Loading it after the straight mapping is notified must
    // bring the swap back without a notify call.
    processor->getStateInformation (state);
    processor->channelMapping[0] = 0;
    processor->channelMapping[1] = 1;
    processor->channelMapping.notify();
    EXPECT_EQ (playOneBlock(), straight);

    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (playOneBlock(), swapped) << "loaded from a state chunk";
}

TEST_F (ProcessorWithDevice, RoutedAudioArrivesAtTheDevicesOwnPace)
{
    makeProcessor();
    reachRouting();

    const int numBlocks = 40;

    // 512 samples at 48000 Hz last about 10.7 ms, so sleeping 10 ms per block keeps the host close
    // to the device's rate on a real clock.
    for (int b = 0; b < numBlocks; ++b)
    {
        processSignal ((juce::int64) b * blockSize);
        juce::Thread::sleep (10);
    }

    auto nonSilent = [] (const juce::AudioBuffer<float>& audio)
    {
        std::vector<float> samples;

        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (audio.getSample (0, i) != 0.0f)
                samples.push_back (audio.getSample (0, i));

        return samples;
    };

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&]
    {
        // Waits up to 20 seconds until all 40 × 512 = 20480 samples have been played.
        return (int) nonSilent (simulation().getLastRecording (vespinDriver).audio).size() >= numBlocks * blockSize;
    }, 20000));

    // Silence may come between blocks (the device was ahead), never a lost or reordered sample.
    const auto played = nonSilent (simulation().getLastRecording (vespinDriver).audio);
    ASSERT_EQ ((int) played.size(), numBlocks * blockSize);

    for (int n = 0; n < numBlocks * blockSize; ++n)
        ASSERT_EQ (played[(size_t) n], signalAt (0, n)) << "sample " << n;
}

TEST_F (ProcessorWithDevice, RoutingDoesNotAllocateOnTheAudioPath)
{
    simulation().setManualClock (true);
    makeProcessor();
    reachRouting();

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;

    // One round to let JUCE's device manager size its own scratch buffer.
    processor->processBlock (buffer, midi);
    simulation().runBlocks (vespinDriver, 1);

    AllocationGuard guard;

    for (int b = 0; b < 100; ++b)
    {
        processor->processBlock (buffer, midi);
        simulation().runBlocks (vespinDriver, 1);
    }

    EXPECT_EQ (guard.getCount(), 0);
    // One warm-up block plus 100 guarded blocks, so 101 × 512 samples reached the device.
    EXPECT_EQ (simulation().getLastRecording (vespinDriver).audio.getNumSamples(), 101 * blockSize);
}

//==============================================================================
TEST_F (ProcessorWithDevice, RestoredRoutingChoiceIsAppliedWhenTheDeviceIsFound)
{
    juce::MemoryBlock state;

    {
        PalvexAudioProcessor saved;
        saved.routingEngaged.setValue (true);
        saved.getStateInformation (state);
    }

    makeProcessor();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    // The routing choice is pending until the device is found. It then reaches Routing and the
    // pending flag clears.
    ASSERT_TRUE (processor->isRoutingRestorePending());

    ASSERT_TRUE (waitForState (link(), DeviceState::Routing));
    EXPECT_FALSE (processor->isRoutingRestorePending());
}

TEST_F (ProcessorWithDevice, RestoredRoutingChoiceIsDroppedWhenTheDeviceIsAbsent)
{
    juce::MemoryBlock state;

    {
        PalvexAudioProcessor saved;
        saved.routingEngaged.setValue (true);
        saved.getStateInformation (state);
    }

    // With the driver gone, the probe finds nothing, so the pending choice is dropped and the
    // state stays NoDevice.
    simulation().uninstallDriver (vespinDriver);
    makeProcessor();
    processor->setStateInformation (state.getData(), (int) state.getSize());

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([this] { return ! processor->isRoutingRestorePending(); }));
    EXPECT_EQ (link().getState(), DeviceState::NoDevice);

    simulation().installDriver (vespinDriver);
    processor->timerCallback(); // the processor's forced probe
    EXPECT_EQ (link().getState(), DeviceState::DeviceFound);
    // Pumping for half a second shows that routing is not requested after the device is found
    // again.
    testing_support::pumpMessages (500);
    EXPECT_EQ (link().getState(), DeviceState::DeviceFound) << "the dropped choice does not come back";
}

//==============================================================================
TEST (DeviceLinkStress, ProcessorsComeAndGoWhileTheirThreadsProbe)
{
    const auto seed = (juce::int64) juce::Time::currentTimeMillis();
    // The seed is printed so that the random sequence of a failing run is known.
    std::cout << "[ seed ] " << seed << std::endl;
    juce::Random random (seed);

    for (const bool withDevice : { false, true })
    {
        SimulationScope scope;

        if (withDevice)
        {
            simulation().installDriver (vespinDriver);
            simulation().addMidiOutput (midiPort);
        }

        // Each of 200 processors may force a probe, request Routing and pump for 0 to 19 ms before
        // being destroyed, with each step taken or skipped at random. The loop runs once without
        // the device and once with it.
        for (int i = 0; i < 200; ++i)
        {
            auto processor = std::make_unique<PalvexAudioProcessor>();
            processor->setPlayConfigDetails (2, 2, 48000.0, 512);
            processor->prepareToPlay (48000.0, 512);
            processor->deviceHandler.startThread();

            if (random.nextBool())
                processor->timerCallback();

            if (random.nextBool())
                processor->deviceHandler.requestState (DeviceState::Routing);

            // Pumps in about two runs out of three.
            if (random.nextInt (3) != 0)
                testing_support::pumpMessages (random.nextInt (20));

            processor.reset();
        }

        testing_support::pumpMessages (100);
        // After every processor is destroyed, no simulated device may still be running.
        EXPECT_EQ (simulation().getNumRunningDevices (vespinDriver), 0);
    }
}

TEST (DeviceLinkStress, DestroyingAProcessorWhoseProbeWaitsForTheMessageLockReturns)
{
    SimulationScope scope;
    simulation().installDriver (vespinDriver);

    auto processor = std::make_unique<PalvexAudioProcessor>();
    processor->setPlayConfigDetails (2, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    processor->deviceHandler.startThread();

    // The message loop does not run: the thread's probe waits for the message-manager lock.
    juce::Thread::sleep (200);
    processor.reset();

    testing_support::pumpMessages (200);
    // No scan means the probe that waited for the lock was abandoned when the processor was
    // destroyed, not run later.
    EXPECT_EQ (simulation().getNumScans(), 0);
}
} // namespace

//==============================================================================
// The processor's three delays, seen by what they start: the device-link thread (one
// second after construction), the forced probe (every two seconds) and the automatic
// update check (five seconds after an editor is made). Pumps the message loop for
// about five seconds in all.
TEST (ProcessorTimers, ThreadStartForcedProbesAndUpdateCheckFollowTheirTimers)
{
    // Whether the check has started is recorded once per process, so its start can only be
    // observed if no earlier test triggered it.
    if (DelayedUpdateChecker::hasStartedCheck())
        GTEST_SKIP() << "an earlier test in this process started the update check";

    SimulationScope scope; // no driver: every forced probe searches for it
    auto& updates = UpdateThread::getInstance();
    // The version list points at a local address, so the started check makes no outside request.
    updates.setVersionListAddressForTesting (juce::URL ("http://127.0.0.1:9/software-versions.xml"));
    autoUpdateCheckEnabled = true;

    PalvexAudioProcessor processor;
    EXPECT_FALSE (processor.deviceHandler.isThreadRunning()) << "started by a timer, not at once";

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return processor.deviceHandler.isThreadRunning(); }));
    // Scans are counted once the thread runs, so a later rise comes from the forced probe and not
    // from the thread's first search.
    const auto scansAfterStart = simulation().getNumScans();

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return simulation().getNumScans() > scansAfterStart; }))
        << "the forced probe searches while no device is found";

    EXPECT_FALSE (DelayedUpdateChecker::hasStartedCheck());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (DelayedUpdateChecker::hasStartedCheck()) << "started by a timer, not at once";

    // Its timer is 5000 ms: the wait must allow more than that on a loaded machine.
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([] { return DelayedUpdateChecker::hasStartedCheck(); }, 30000));

    // The update check is stopped before the editor is destroyed and before the process-wide
    // update thread outlives the test.
    updates.stopUpdateCheck();
    editor.reset();
}
