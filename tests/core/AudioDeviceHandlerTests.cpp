/*
 * Exercises AudioDeviceHandler in three layers. The first drives its audio callback directly with
 * FakeDevice and OutputBlock, the second checks its static display-name and format helpers, and
 * the third runs its state machine on its own thread against the simulated driver. The
 * DeviceLinkStates fixture builds a handler and a ChangeCounter on it inside a SimulationScope,
 * with helpers that walk the thread to DeviceFound or Routing. DeviceLinkPlayback adds checks on
 * what the simulated device recorded. Parameterised suites cover driver choice, format changes
 * during routing and failed reopenings, and the last tests cover how probes, the message lock and
 * the handler's lifetime interact.
 */
#include "DeviceLinkTestSupport.h"

#include "platform/Platform.h"

#include <algorithm>

using namespace device_link_testing;

namespace
{
//==============================================================================
// The audio path, driven directly: the host side pushes, the device side calls back.

class DeviceCallback : public testing::Test
{
protected:
    // The FakeDevice is destroyed when start returns. The tests show that this call empties the
    // FIFO and gives it one ring per output, which is what later pushes and callbacks depend on.
    void start (int numOutputs)
    {
        FakeDevice device (numOutputs);
        handler.audioDeviceAboutToStart (&device);
    }

    // The sample count comes from the first vector, so the list must not be empty and each channel
    // must hold at least that many samples.
    void push (std::initializer_list<const std::vector<float>*> channels)
    {
        std::vector<const float*> pointers;

        for (auto* c : channels)
            pointers.push_back (c->data());

        handler.pushSamples (pointers.data(), (int) pointers.size(), (int) (*channels.begin())->size());
    }

    void callBack (OutputBlock& block)
    {
        // The call passes no inputs and a default context. Only the output block and its size
        // reach the handler.
        handler.audioDeviceIOCallbackWithContext (nullptr, 0, block.get(), block.buffer.getNumChannels(),
                                                  block.buffer.getNumSamples(), {});
    }

    // Gives distinct consecutive values, so a test can tell exactly which sample landed where. For
    // example, ramp (3, 1.0f) returns {1, 2, 3}.
    static std::vector<float> ramp (int length, float start)
    {
        std::vector<float> v ((size_t) length);

        for (int i = 0; i < length; ++i)
            v[(size_t) i] = start + (float) i;

        return v;
    }

    AudioDeviceHandler handler { nullptr };
};

TEST_F (DeviceCallback, PartialFillPlaysQueuedSamplesThenSilence)
{
    start (2);
    // left holds 1 to 300 and right holds 1001 to 1300. The 512-sample block gets 300 queued
    // samples, then 212 samples of silence.
    const auto left = ramp (300, 1.0f), right = ramp (300, 1001.0f);
    push ({ &left, &right });

    OutputBlock block (2, 512);
    callBack (block);

    for (int i = 0; i < 300; ++i)
    {
        ASSERT_EQ (block.at (0, i), left[(size_t) i]);
        ASSERT_EQ (block.at (1, i), right[(size_t) i]);
    }

    for (int i = 300; i < 512; ++i)
    {
        ASSERT_EQ (block.at (0, i), 0.0f);
        ASSERT_EQ (block.at (1, i), 0.0f);
    }

    OutputBlock next (2, 512);
    callBack (next);
    EXPECT_EQ (next.buffer.getMagnitude (0, 512), 0.0f) << "the rings are empty after the first block";
}

TEST_F (DeviceCallback, SamplesNotReadStayQueuedForTheNextBlock)
{
    start (2);
    // 700 samples are queued. The first block takes 512, so its last left sample is 512. The
    // second block starts at 513 and has 700 - 512 = 188 samples left: index 187 is right[699]
    // (-1) and index 188 is silence.
    const auto left = ramp (700, 1.0f), right = ramp (700, -700.0f);
    push ({ &left, &right });

    OutputBlock first (2, 512), second (2, 512);
    callBack (first);
    callBack (second);

    EXPECT_EQ (first.at (0, 511), 512.0f);
    EXPECT_EQ (second.at (0, 0), 513.0f);
    EXPECT_EQ (second.at (1, 187), right[699]);
    EXPECT_EQ (second.at (1, 188), 0.0f);
}

TEST_F (DeviceCallback, NothingQueuedPlaysSilence)
{
    start (6);
    OutputBlock block (6, 256);
    callBack (block);
    EXPECT_EQ (block.buffer.getMagnitude (0, 256), 0.0f);
}

TEST_F (DeviceCallback, OutputCountMismatchLeavesOutputsAndFifoAlone)
{
    start (2);
    const auto left = ramp (100, 1.0f), right = ramp (100, 2.0f);
    push ({ &left, &right });

    // Six outputs against two rings is a mismatch. The 7.0 fill shows the block was left
    // untouched, and the following two-channel block still starts at the first queued sample.
    OutputBlock six (6, 512, 7.0f);
    callBack (six);

    for (int c = 0; c < 6; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (six.at (c, i), 7.0f);

    OutputBlock two (2, 512);
    callBack (two);
    EXPECT_EQ (two.at (0, 0), 1.0f) << "nothing was consumed by the mismatched block";
    EXPECT_EQ (two.at (0, 99), 100.0f);
}

TEST_F (DeviceCallback, NotRunningDropsPushesAndLeavesOutputs)
{
    // Without start the handler isn't running, so the push is dropped and the callback leaves the
    // 3.0 fill in place.
    const auto left = ramp (100, 1.0f), right = ramp (100, 2.0f);
    push ({ &left, &right });

    OutputBlock block (2, 128, 3.0f);
    callBack (block);
    EXPECT_EQ (block.at (1, 5), 3.0f);
    EXPECT_FALSE (handler.isDeviceRunning());
}

TEST_F (DeviceCallback, StartEmptiesTheFifoAndSizesItToTheActiveOutputs)
{
    start (6);
    const auto a = ramp (50, 1.0f);
    push ({ &a, &a, &a, &a, &a, &a });

    // Starting again with two outputs drops the 50 samples queued for six rings. The six-channel
    // block then mismatches, so it keeps its fill.
    start (2);
    OutputBlock two (2, 64);
    callBack (two);
    EXPECT_EQ (two.buffer.getMagnitude (0, 64), 0.0f);

    OutputBlock six (6, 64, 7.0f);
    callBack (six);
    EXPECT_EQ (six.at (5, 0), 7.0f) << "the FIFO now has two rings";
}

TEST_F (DeviceCallback, SourceWithFewerChannelsFeedsSilenceToTheOtherRings)
{
    start (6);
    const auto mono = ramp (64, 1.0f);
    push ({ &mono });

    // The 7.0 fill on channels 1 to 5 is replaced by zeros, so the callback writes silence for
    // rings the source never fed.
    OutputBlock block (6, 64, 7.0f);
    callBack (block);

    EXPECT_EQ (block.at (0, 63), 64.0f);

    for (int c = 1; c < 6; ++c)
        EXPECT_EQ (block.buffer.getMagnitude (c, 0, 64), 0.0f) << "channel " << c;
}

TEST_F (DeviceCallback, PushAudioPassesTheBuffersChannels)
{
    start (2);
    juce::AudioBuffer<float> buffer (2, 32);

    for (int i = 0; i < 32; ++i)
    {
        buffer.setSample (0, i, (float) i);
        buffer.setSample (1, i, (float) -i);
    }

    handler.pushAudio (buffer);

    OutputBlock block (2, 32);
    callBack (block);
    EXPECT_EQ (block.at (0, 31), 31.0f);
    EXPECT_EQ (block.at (1, 31), -31.0f);
}

TEST_F (DeviceCallback, StopInNoDeviceChangesNothing)
{
    start (2);
    // The counter starts after start, so only changes caused by audioDeviceStopped would be
    // counted.
    ChangeCounter changes (handler);

    handler.audioDeviceStopped();
    testing_support::pumpMessages (100);

    // In NoDevice a stop leaves the running flag set by start as it was, and sends no change
    // message.
    EXPECT_TRUE (handler.isDeviceRunning());
    EXPECT_EQ (handler.getState(), DeviceState::NoDevice);
    EXPECT_EQ (changes.get(), 0);
}

TEST_F (DeviceCallback, DeviceErrorIsKeptAndChangesNoState)
{
    // The error is stored without any device having been started.
    handler.audioDeviceError ("Buffer underrun");
    EXPECT_EQ (handler.getLastError(), "Buffer underrun");
    EXPECT_EQ (handler.getState(), DeviceState::NoDevice);
}

//==============================================================================
TEST (DeviceLinkNames, DisplayNameDropsAsioDriverAndTrims)
{
    // These cases show that the suffix is removed and the surrounding spaces trimmed. The match is
    // case-sensitive, as the lower-case name comes back unchanged, and a name made of the suffix
    // twice ends empty.
    const std::pair<const char*, const char*> cases[] = {
        { "Norlix USB Audio ASIO Driver", "Norlix USB Audio" },
        { "Norlix Dovra Vespin ASIO Driver", "Norlix Dovra Vespin" },
        { "  Spaced ASIO Driver  ", "Spaced" },
        { "Lower asio driver", "Lower asio driver" },
        { "ASIO DriverASIO Driver", "" },
    };

    for (auto& [driver, display] : cases)
        EXPECT_EQ (AudioDeviceHandler::makeDisplayName (driver), juce::String (display)) << driver;
}

TEST (DeviceLinkFormat, SupportedFormats)
{
    struct Case
    {
        juce::int64 channels;
        int rate;
        bool supported;
    };

    // Only 2 or 6 channels pass. Rates pass from 44100 to 96000 with both ends included, as 44099
    // and 96001 fail.
    const Case cases[] = {
        { 6, 96000, true }, { 2, 50000, true }, { 2, 44100, true }, { 2, 48000, true },
        { 4, 48000, false }, { 1, 48000, false }, { 2, 32000, false }, { 6, 96001, false },
        { 2, 44099, false }, { 0, 0, false },
    };

    AudioDeviceHandler handler (nullptr);

    for (auto& c : cases)
    {
        // One handler is reused for every case. setFormat stores the values even when they are
        // unsupported, and the getters return them unchanged.
        handler.setFormat (c.channels, c.rate);
        EXPECT_EQ (handler.isFormatSupported(), c.supported) << c.channels << " channels at " << c.rate;
        EXPECT_EQ (handler.getChannelCount(), c.channels);
        EXPECT_EQ (handler.getSampleRate(), c.rate);
    }
}

//==============================================================================
// The state machine, with the simulated driver and real threads.

class DeviceLinkStates : public testing::Test
{
protected:
    void TearDown() override
    {
        // handler is a unique_ptr that is never reset in the tests shown. stopThread (-1) waits
        // until the thread has ended before the members are destroyed.
        handler->stopThread (-1);
    }

    /** Thread running, format 2 channels at 48000 Hz, the Vespin driver found by the thread's probe. */
    void reachDeviceFound (juce::int64 channels = 2, int rate = 48000)
    {
        simulation().installDriver (vespinDriver);
        handler->setFormat (channels, rate);
        handler->startThread();
        ASSERT_TRUE (waitForState (*handler, DeviceState::DeviceFound));
        // Pumping lets the change message for DeviceFound be delivered, so tests that read
        // changes.get() next start from a count that already includes it.
        testing_support::pumpMessages (100);
    }

    void reachRouting()
    {
        reachDeviceFound();
        handler->requestState (DeviceState::Routing);
        ASSERT_TRUE (waitForState (*handler, DeviceState::Routing));
        testing_support::pumpMessages (100);
    }

    SimulationScope scope;
    // Declared after scope and before changes, so the simulation exists first and the counter
    // attaches to a handler that already exists. Destruction runs in reverse order.
    std::unique_ptr<AudioDeviceHandler> handler = std::make_unique<AudioDeviceHandler> (nullptr);
    ChangeCounter changes { *handler };
};

TEST_F (DeviceLinkStates, FreshHandlerSearchesNothingUntilAsked)
{
    simulation().installDriver (vespinDriver);
    handler->startThread();
    // With neither a format nor a request, the running thread must not scan or broadcast, even
    // while messages are pumped.
    testing_support::pumpMessages (300);

    EXPECT_EQ (handler->getState(), DeviceState::NoDevice);
    EXPECT_EQ (handler->getRequestedState(), DeviceState::NoDevice);
    EXPECT_TRUE (handler->getDriverName().isEmpty());
    EXPECT_TRUE (handler->getDisplayName().isEmpty());
    EXPECT_FALSE (handler->hasMidiOutput());
    EXPECT_EQ (simulation().getNumScans(), 0);
    EXPECT_EQ (changes.get(), 0);
}

// A forced probe runs on the calling thread. It initialises COM there once and only tries the
// driver, so no audio device stays current. It also clears the request to NoRequest and broadcasts
// one change.
TEST_F (DeviceLinkStates, ForcedProbeFindsTheDeviceAndItsMidiOutput)
{
    simulation().installDriver (vespinDriver);
    simulation().addMidiOutput (midiPort);
    const auto comBefore = platform::getNumComInitialisationsOnThisThread();

    handler->forceProbe();

    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound);
    EXPECT_EQ (handler->getRequestedState(), DeviceState::NoRequest);
    EXPECT_EQ (handler->getDriverName(), vespinDriver);
    EXPECT_EQ (handler->getDisplayName(), "Norlix Dovra Vespin");
    EXPECT_TRUE (handler->hasMidiOutput());
    EXPECT_EQ (platform::getNumComInitialisationsOnThisThread(), comBefore + 1);
    EXPECT_EQ (handler->getDeviceManager().getCurrentAudioDevice(), nullptr) << "the probe only tries the driver";
    EXPECT_TRUE (waitForChanges (changes, 1));
}

struct DriverCase
{
    const char* name;
    std::vector<juce::String> installed;
    const char* expectedDriver;
};

std::ostream& operator<< (std::ostream& os, const DriverCase& c) { return os << c.name; }

class DriverSearch : public testing::TestWithParam<DriverCase>
{
};

// The driver name must match exactly, including letter case and length. When both known drivers
// are installed, vespinDriver wins whatever the install order. With no match the display name is
// that of an empty driver name.
TEST_P (DriverSearch, ForcedProbeUsesTheRightDriver)
{
    SimulationScope scope;

    for (auto& name : GetParam().installed)
        simulation().installDriver (name);

    AudioDeviceHandler handler (nullptr);
    handler.forceProbe();

    const juce::String expected (GetParam().expectedDriver);
    EXPECT_EQ (handler.getDriverName(), expected);
    EXPECT_EQ (handler.getState(), expected.isEmpty() ? DeviceState::NoDevice : DeviceState::DeviceFound);
    EXPECT_EQ (handler.getDisplayName(), AudioDeviceHandler::makeDisplayName (expected));
}

INSTANTIATE_TEST_SUITE_P (
    Drivers, DriverSearch,
    testing::Values (
        DriverCase { "None", {}, "" },
        DriverCase { "UsbOnly", { usbDriver }, "Norlix USB Audio ASIO Driver" },
        DriverCase { "VespinOnly", { vespinDriver }, "Norlix Dovra Vespin ASIO Driver" },
        DriverCase { "BothVespinWins", { usbDriver, vespinDriver }, "Norlix Dovra Vespin ASIO Driver" },
        DriverCase { "BothInOtherOrderVespinWins", { vespinDriver, usbDriver }, "Norlix Dovra Vespin ASIO Driver" },
        DriverCase { "WrongLetterCase", { "Norlix Dovra Vespin ASIO driver" }, "" },
        DriverCase { "LowerCase", { "norlix usb audio asio driver" }, "" },
        DriverCase { "LongerName", { "Norlix Dovra Vespin ASIO Driver 2" }, "" },
        DriverCase { "OtherDrivers", { "ASIO4ALL v2", "Generic Low Latency ASIO Driver" }, "" }),
    [] (const testing::TestParamInfo<DriverCase>& paramInfo) { return std::string (paramInfo.param.name); });

// Each probe broadcasts even when the state stays NoDevice, so the i-th probe must bring the count
// to i. A failed probe leaves the request at NoDevice rather than NoRequest.
TEST_F (DeviceLinkStates, ForcedProbesWithoutDeviceBroadcastNoDeviceEveryTime)
{
    for (int i = 1; i <= 3; ++i)
    {
        handler->forceProbe();
        EXPECT_EQ (handler->getState(), DeviceState::NoDevice);
        ASSERT_TRUE (waitForChanges (changes, i)) << "probe " << i;
    }

    EXPECT_EQ (handler->getRequestedState(), DeviceState::NoDevice);
}

TEST_F (DeviceLinkStates, ForcedProbeIgnoresTheFormatThenTheThreadReportsIt)
{
    simulation().installDriver (vespinDriver);
    handler->setFormat (1, 48000);

    // A forced probe finds the driver whatever the format. Only the thread checks the format
    // afterwards.
    handler->forceProbe();
    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound);

    handler->startThread(); // wakes at once for the notification of setFormat
    ASSERT_TRUE (waitForState (*handler, DeviceState::FormatNotSupported));
}

TEST_F (DeviceLinkStates, UnsupportedFormatIsReportedWithoutSearching)
{
    simulation().installDriver (vespinDriver);
    simulation().addMidiOutput (midiPort);
    handler->startThread();
    handler->setFormat (1, 48000);

    ASSERT_TRUE (waitForState (*handler, DeviceState::FormatNotSupported));
    // Zero scans shows that an unsupported format is reported before any driver search.
    EXPECT_EQ (simulation().getNumScans(), 0);

    // The state is set before the MIDI output is opened; the change message follows both.
    EXPECT_TRUE (waitForChanges (changes, 1));
    EXPECT_TRUE (handler->hasMidiOutput()) << "the MIDI output is opened all the same";
}

TEST_F (DeviceLinkStates, SupportedFormatReturnsQuietlyToNoDeviceThenTheThreadFindsTheDevice)
{
    simulation().installDriver (vespinDriver);
    handler->startThread();
    handler->setFormat (1, 48000);
    ASSERT_TRUE (waitForState (*handler, DeviceState::FormatNotSupported));
    // The thread is stopped, so only setFormat itself can change the state or broadcast during the
    // pumping that follows.
    handler->stopThread (-1);
    testing_support::pumpMessages (100);
    const auto before = changes.get();

    handler->setFormat (2, 48000);
    // Setting a supported format from FormatNotSupported returns the state to NoDevice at once,
    // without a change message. The thread restarted later then finds the device.
    EXPECT_EQ (handler->getState(), DeviceState::NoDevice);
    testing_support::pumpMessages (200);
    EXPECT_EQ (changes.get(), before) << "setFormat sends no change message";

    handler->startThread();
    ASSERT_TRUE (waitForState (*handler, DeviceState::DeviceFound));
}

TEST_F (DeviceLinkStates, ForcedProbeWhileFoundOrRoutingSearchesNothing)
{
    reachDeviceFound();
    // settleScans returns the scan count once scanning has stopped. Forced probes in DeviceFound
    // or Routing must neither scan nor broadcast.
    auto scans = settleScans();
    auto before = changes.get();

    handler->forceProbe();
    EXPECT_EQ (settleScans(), scans);
    EXPECT_EQ (changes.get(), before);
    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound);

    handler->requestState (DeviceState::Routing);
    ASSERT_TRUE (waitForState (*handler, DeviceState::Routing));
    scans = settleScans();
    before = changes.get();

    handler->forceProbe();
    EXPECT_EQ (settleScans(), scans);
    EXPECT_EQ (changes.get(), before);
    EXPECT_EQ (handler->getState(), DeviceState::Routing);
}

TEST_F (DeviceLinkStates, RoutingRequestOpensTheDeviceWithTheHostFormat)
{
    // The format is 6 channels at 96000 Hz, so the opened device, its active outputs and the
    // recording must all match it.
    reachDeviceFound (6, 96000);
    const auto before = changes.get();

    handler->requestState (DeviceState::Routing);
    ASSERT_TRUE (waitForState (*handler, DeviceState::Routing));
    testing_support::pumpMessages (300);

    // Reaching Routing must send exactly one change message.
    EXPECT_EQ (changes.get(), before + 1);
    EXPECT_TRUE (handler->isDeviceRunning());
    EXPECT_EQ (simulation().getNumRunningDevices (vespinDriver), 1);

    auto* device = handler->getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), vespinDriver);
    EXPECT_EQ (device->getCurrentSampleRate(), 96000.0);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 6);

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return simulation().getLastRecording (vespinDriver).audio.getNumSamples() > 0; }));
    EXPECT_EQ (simulation().getLastRecording (vespinDriver).audio.getNumChannels(), 6);
}

TEST_F (DeviceLinkStates, RoutingRequestWithUnsupportedFormatEndsInNoDevice)
{
    reachDeviceFound();
    handler->stopThread (-1);

    // Both arrive before the thread looks: it sees DeviceFound with a request for Routing.
    handler->setFormat (4, 48000);
    handler->requestState (DeviceState::Routing);
    handler->startThread();

    // The routing opening fails on the format, so the state ends in NoDevice rather than
    // FormatNotSupported.
    ASSERT_TRUE (waitForState (*handler, DeviceState::NoDevice));
    EXPECT_FALSE (handler->isDeviceRunning());
    EXPECT_EQ (simulation().getNumRunningDevices (vespinDriver), 0);
}

TEST_F (DeviceLinkStates, SwitchingRoutingOffClosesTheDevice)
{
    reachRouting();
    const auto before = changes.get();

    // Requesting DeviceFound while Routing closes the device, clears the current device and
    // broadcasts once.
    handler->requestState (DeviceState::DeviceFound);
    ASSERT_TRUE (waitForState (*handler, DeviceState::DeviceFound));
    EXPECT_TRUE (waitForChanges (changes, before + 1));

    EXPECT_FALSE (handler->isDeviceRunning());
    EXPECT_EQ (simulation().getNumRunningDevices (vespinDriver), 0);
    EXPECT_EQ (handler->getDeviceManager().getCurrentAudioDevice(), nullptr);

    handler->requestState (DeviceState::Routing);
    ASSERT_TRUE (waitForState (*handler, DeviceState::Routing)) << "routing can be switched on again";
}

TEST_F (DeviceLinkStates, RoutingRequestedWhileAbsentIsDroppedWhenTheDeviceIsFound)
{
    // The Routing request is made before any driver exists, so it stays pending in NoDevice.
    handler->setFormat (2, 48000);
    handler->requestState (DeviceState::Routing);
    handler->startThread();
    testing_support::pumpMessages (300);
    EXPECT_EQ (handler->getState(), DeviceState::NoDevice);
    EXPECT_EQ (handler->getRequestedState(), DeviceState::Routing);

    simulation().installDriver (vespinDriver);
    // Finding the device clears the pending request to NoRequest, so routing never starts from it.
    handler->forceProbe();

    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound);
    EXPECT_EQ (handler->getRequestedState(), DeviceState::NoRequest);
    testing_support::pumpMessages (300);
    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound) << "routing does not start";
}

//==============================================================================
// The host prepares again while routing runs (48000 Hz, 2 channels).

struct FormatChangeCase
{
    const char* name;
    juce::int64 channels;
    int rate;
    bool supported;
    bool reopens;
};

std::ostream& operator<< (std::ostream& os, const FormatChangeCase& c) { return os << c.name; }

/** What the device plays while routing. */
class DeviceLinkPlayback : public DeviceLinkStates
{
protected:
    /** Whether the most recent opening recorded the format and is playing. */
    static bool recordingIsAt (int channels, int rate)
    {
        const auto recording = simulation().getLastRecording (vespinDriver);
        return recording.sampleRate == rate && recording.audio.getNumChannels() == channels
               && recording.audio.getNumSamples() > 0;
    }

    /** Pushes a block whose channel c holds (c + 1) / 8 and waits until the device has played it. */
    bool pushedBlockIsPlayed (int channels)
    {
        juce::AudioBuffer<float> block (channels, 256);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), (float) (c + 1) / 8.0f, 256);

        handler->pushAudio (block);

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto recording = simulation().getLastRecording (vespinDriver);
            bool all = recording.audio.getNumChannels() == channels;

            for (int c = 0; all && c < channels; ++c)
            {
                const auto* samples = recording.audio.getReadPointer (c);
                all = std::find (samples, samples + recording.audio.getNumSamples(), (float) (c + 1) / 8.0f)
                      != samples + recording.audio.getNumSamples();
            }

            if (all)
                return true;

            testing_support::pumpMessages (100);
        }

        return false;
    }
};

class DeviceLinkFormatChange : public DeviceLinkPlayback,
                               public testing::WithParamInterface<FormatChangeCase>
{
};

TEST_P (DeviceLinkFormatChange, DeviceFollowsTheHostFormat)
{
    // There are three outcomes. An unsupported format stops the device and routing resumes once
    // the format is supported again. The same format keeps the current opening. A new supported
    // format reopens the device with that format and the FIFO resized to it.
    const auto& c = GetParam();
    reachRouting();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return recordingIsAt (2, 48000); }, 10000));
    const auto openings = simulation().getNumOpenings (vespinDriver);
    const auto playedBefore = simulation().getLastRecording (vespinDriver).audio.getNumSamples();

    handler->setFormat (c.channels, c.rate);

    if (! c.supported)
    {
        ASSERT_TRUE (waitForState (*handler, DeviceState::FormatNotSupported));
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return simulation().getNumRunningDevices (vespinDriver) == 0; }, 10000));
        EXPECT_FALSE (handler->isDeviceRunning());

        // The host takes a format the device takes again: routing resumes.
        handler->setFormat (2, 48000);
        ASSERT_TRUE (waitForState (*handler, DeviceState::Routing, 20000));
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return recordingIsAt (2, 48000); }, 10000));
        EXPECT_TRUE (pushedBlockIsPlayed (2));
        return;
    }

    if (! c.reopens)
    {
        testing_support::pumpMessages (500);
        EXPECT_EQ (handler->getState(), DeviceState::Routing);
        EXPECT_EQ (simulation().getNumOpenings (vespinDriver), openings) << "the device is not reopened";
        EXPECT_GT (simulation().getLastRecording (vespinDriver).audio.getNumSamples(), playedBefore) << "the same opening plays on";
        EXPECT_TRUE (pushedBlockIsPlayed (2));
        return;
    }

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return recordingIsAt ((int) c.channels, c.rate) && handler->isDeviceRunning(); }, 10000));
    EXPECT_EQ (handler->getState(), DeviceState::Routing);
    EXPECT_GT (simulation().getNumOpenings (vespinDriver), openings);
    EXPECT_EQ (simulation().getNumRunningDevices (vespinDriver), 1);
    EXPECT_TRUE (pushedBlockIsPlayed ((int) c.channels)) << "the FIFO is sized to the new channel count";
}

// supported tells whether the format is accepted, and reopens whether the device must open again.
// SameFormat is the only supported case that doesn't reopen.
INSTANTIATE_TEST_SUITE_P (
    Formats, DeviceLinkFormatChange,
    testing::Values (
        FormatChangeCase { "SameFormat", 2, 48000, true, false },
        FormatChangeCase { "DoubleRate", 2, 96000, true, true },
        FormatChangeCase { "LowerRate", 2, 44100, true, true },
        FormatChangeCase { "SixChannels", 6, 48000, true, true },
        FormatChangeCase { "FourChannels", 4, 48000, false, false },
        FormatChangeCase { "RateBelowTheRange", 2, 32000, false, false }),
    [] (const testing::TestParamInfo<FormatChangeCase>& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
// The reopening at the host's new format (96000 Hz) fails.

struct FailedReopeningCase
{
    const char* name;
    std::vector<const char*> openResults; // what the device answers to the openings from the reopening on
    bool deviceThere;                     // the device opens again at once, at a format it takes
};

std::ostream& operator<< (std::ostream& os, const FailedReopeningCase& c) { return os << c.name; }

// These are answers queued in the simulation. The test expects the last one to end up as the
// handler's last error.
const char* const rateRefused = "The sample rate 96000 Hz is not supported";
const char* const notConnected = "The device of Norlix Dovra Vespin ASIO Driver is not connected";

class DeviceLinkFailedReopening : public DeviceLinkPlayback,
                                  public testing::WithParamInterface<FailedReopeningCase>
{
};

TEST_P (DeviceLinkFailedReopening, EndsRoutingAndResumesOnlyWhileTheDeviceIsThere)
{
    const auto& c = GetParam();
    reachRouting();
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return recordingIsAt (2, 48000); }, 10000));

    juce::StringArray results;

    for (const auto* result : c.openResults)
        results.add (result);

    // Each queued answer serves one opening in order, starting with the reopening that setFormat
    // triggers.
    simulation().queueOpenErrors (vespinDriver, results);
    handler->setFormat (2, 96000);

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return handler->getState() != DeviceState::Routing; }, 10000));
    settleScans();
    EXPECT_FALSE (handler->isDeviceRunning());
    EXPECT_EQ (simulation().getNumRunningDevices (vespinDriver), 0);
    EXPECT_EQ (handler->getLastError(), results[results.size() - 1]);

    // A device that still opens refuses only the rate, so the state is FormatNotSupported. A
    // device that is gone may be in NoDevice or, once a probe finds it back, in DeviceFound.
    if (c.deviceThere)
    {
        EXPECT_EQ (handler->getState(), DeviceState::FormatNotSupported);
    }
    else
    {
        // As for an unplugged device: NoDevice, and DeviceFound once a probe finds it back.
        EXPECT_TRUE (handler->getState() == DeviceState::NoDevice || handler->getState() == DeviceState::DeviceFound) << handler->getState();
    }

    // The host prepares again, at a format the device takes.
    handler->setFormat (2, 48000);

    if (c.deviceThere)
    {
        ASSERT_TRUE (waitForState (*handler, DeviceState::Routing, 20000));
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return recordingIsAt (2, 48000); }, 10000));
        EXPECT_TRUE (pushedBlockIsPlayed (2));
        return;
    }

    // After the device was gone, routing isn't resumed even at a supported format. The state stays
    // DeviceFound until a new request.
    ASSERT_TRUE (waitForState (*handler, DeviceState::DeviceFound));
    settleScans();
    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound) << "as after an unplugged device, routing waits for the user";
    EXPECT_FALSE (handler->isDeviceRunning());
}

INSTANTIATE_TEST_SUITE_P (
    Failures, DeviceLinkFailedReopening,
    testing::Values (
        // The device opens, then refuses the new rate.
        FailedReopeningCase { "DeviceRefusesTheFormat", { "", rateRefused }, true },
        // The device no longer opens, for the reopening nor for the look that follows it.
        FailedReopeningCase { "DeviceWentAway", { notConnected, notConnected }, false }),
    [] (const testing::TestParamInfo<FailedReopeningCase>& paramInfo) { return std::string (paramInfo.param.name); });

TEST_F (DeviceLinkStates, SwitchingRoutingOffAfterAReopeningClosesTheDevice)
{
    reachRouting();
    handler->setFormat (2, 96000);
    // The recording at 96000 Hz shows the reopening has happened before routing is switched off.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return simulation().getLastRecording (vespinDriver).sampleRate == 96000.0; }, 10000));

    handler->requestState (DeviceState::DeviceFound);
    ASSERT_TRUE (waitForState (*handler, DeviceState::DeviceFound));
    EXPECT_FALSE (handler->isDeviceRunning());
    EXPECT_EQ (simulation().getNumRunningDevices (vespinDriver), 0);
}

TEST_F (DeviceLinkStates, UnsupportedFormatWhileRoutingIsNotResumedWhenTheDeviceIsGone)
{
    reachRouting();
    handler->setFormat (4, 48000);
    ASSERT_TRUE (waitForState (*handler, DeviceState::FormatNotSupported));

    simulation().uninstallDriver (vespinDriver);
    // The forced probe runs without the driver, so it lands in NoDevice. That drops the routing
    // that FormatNotSupported would otherwise resume.
    handler->forceProbe();
    ASSERT_EQ (handler->getState(), DeviceState::NoDevice);

    simulation().installDriver (vespinDriver);
    handler->setFormat (2, 48000);
    ASSERT_TRUE (waitForState (*handler, DeviceState::DeviceFound));
    testing_support::pumpMessages (500);
    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound) << "as after an unplugged device, routing waits for the user";
}

TEST_F (DeviceLinkStates, UnpluggedDeviceEndsRoutingAndRoutingIsNotResumed)
{
    reachRouting();
    const auto before = changes.get();

    // Disconnecting stops the device from the simulation's side, shown by stoppedByItself. The
    // handler falls to NoDevice with one change message.
    simulation().setDeviceConnected (vespinDriver, false);

    ASSERT_TRUE (waitForState (*handler, DeviceState::NoDevice));
    EXPECT_TRUE (waitForChanges (changes, before + 1));
    EXPECT_FALSE (handler->isDeviceRunning());
    EXPECT_TRUE (simulation().getLastRecording (vespinDriver).stoppedByItself);

    settleScans();
    EXPECT_EQ (handler->getState(), DeviceState::NoDevice) << "an unplugged device does not open";

    simulation().setDeviceConnected (vespinDriver, true);
    // The reconnected device is found but routing stays off, as the request is NoRequest.
    handler->forceProbe();
    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound);
    EXPECT_EQ (handler->getRequestedState(), DeviceState::NoRequest);
    testing_support::pumpMessages (300);
    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound);
}

TEST_F (DeviceLinkStates, FailedInitialiseMeansNoDeviceAndEmptyNames)
{
    reachRouting();
    ASSERT_EQ (handler->getDisplayName(), "Norlix Dovra Vespin");

    // Only forced probes from here on.
    handler->stopThread (-1);
    simulation().setDeviceConnected (vespinDriver, false);
    ASSERT_TRUE (waitForState (*handler, DeviceState::NoDevice));
    simulation().setDeviceConnected (vespinDriver, true);
    simulation().queueOpenErrors (vespinDriver, { "The driver refused" });

    // The first opening fails with the queued error, so a failed initialise clears both names. The
    // second probe consumes no queued error and finds the device again.
    handler->forceProbe();

    EXPECT_EQ (handler->getState(), DeviceState::NoDevice);
    EXPECT_TRUE (handler->getDriverName().isEmpty());
    EXPECT_TRUE (handler->getDisplayName().isEmpty());
    EXPECT_EQ (handler->getLastError(), "The driver refused");

    handler->forceProbe();
    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound);
    EXPECT_EQ (handler->getDisplayName(), "Norlix Dovra Vespin");
}

TEST_F (DeviceLinkStates, DisplayNameIsKeptWhileTheDriverIsAbsent)
{
    reachRouting();
    simulation().uninstallDriver (vespinDriver);
    ASSERT_TRUE (waitForState (*handler, DeviceState::NoDevice));
    settleScans();

    const auto before = changes.get();
    // Unlike a failed initialise, an absent driver clears the driver name but keeps the display
    // name, and the probe still broadcasts.
    handler->forceProbe();

    EXPECT_EQ (handler->getState(), DeviceState::NoDevice);
    EXPECT_TRUE (handler->getDriverName().isEmpty());
    EXPECT_EQ (handler->getDisplayName(), "Norlix Dovra Vespin");
    EXPECT_TRUE (waitForChanges (changes, before + 1));
}

TEST_F (DeviceLinkStates, ProbeIgnoresAFailedRateChange)
{
    // The driver opens at 44100 Hz first; the change to 48000 Hz is a second opening.
    simulation().installDriver (vespinDriver);
    simulation().queueOpenErrors (vespinDriver, { "", "Rate refused" });
    handler->setFormat (2, 48000);

    handler->forceProbe();

    // The probe keeps DeviceFound although the second opening failed. It tried the driver twice
    // and kept the error.
    EXPECT_EQ (handler->getState(), DeviceState::DeviceFound);
    EXPECT_EQ (simulation().getNumOpenings (vespinDriver), 2);
    EXPECT_EQ (handler->getLastError(), "Rate refused") << "kept for diagnosis";
}

TEST_F (DeviceLinkStates, FailedRateChangeFailsTheRoutingOpening)
{
    reachDeviceFound();
    simulation().queueOpenErrors (vespinDriver, { "", "Rate refused" });

    // The routing opening hits the same failed rate change, which ends in NoDevice with that
    // error.
    handler->requestState (DeviceState::Routing);

    ASSERT_TRUE (waitForState (*handler, DeviceState::NoDevice));
    EXPECT_FALSE (handler->isDeviceRunning());
    EXPECT_EQ (handler->getLastError(), "Rate refused");
}

TEST_F (DeviceLinkStates, DriverGoneSinceTheProbeFailsTheRoutingOpening)
{
    reachDeviceFound();
    simulation().uninstallDriver (vespinDriver);

    // The driver was uninstalled after the probe found it, so the routing opening fails and the
    // state falls to NoDevice.
    handler->requestState (DeviceState::Routing);

    ASSERT_TRUE (waitForState (*handler, DeviceState::NoDevice));
}

TEST_F (DeviceLinkStates, DeviceErrorsAreKeptWithoutStateChange)
{
    reachRouting();

    // A device error while routing updates only the last error. Routing goes on.
    simulation().reportDeviceError (vespinDriver, "Hardware glitch");

    EXPECT_EQ (handler->getLastError(), "Hardware glitch");
    EXPECT_EQ (handler->getState(), DeviceState::Routing);
}

TEST_F (DeviceLinkStates, ProbeWaitingForTheMessageLockGivesUpWhenTheThreadStops)
{
    simulation().installDriver (vespinDriver);
    handler->setFormat (2, 48000);
    handler->startThread();

    // The message loop does not run, so the thread's probe waits for the message-manager lock.
    juce::Thread::sleep (300);
    // stopThread must make the probe that waits for the message lock give up without scanning.
    // Pumping afterwards must deliver no change message either.
    handler->stopThread (-1);

    EXPECT_FALSE (handler->isThreadRunning());
    EXPECT_EQ (handler->getState(), DeviceState::NoDevice);
    EXPECT_EQ (simulation().getNumScans(), 0);

    testing_support::pumpMessages (200);
    EXPECT_EQ (changes.get(), 0);
}

TEST_F (DeviceLinkStates, ProbesKeepTheDeviceManagersOwnChangesAway)
{
    handler->setFormat (2, 48000);
    handler->startThread();
    // Waits for the thread's own probe so there is a settled baseline before the forced probe.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([] { return simulation().getNumScans() > 0; }));
    const auto afterThreadProbe = settleScans();

    // The first forced probe selects the device type, which makes the device manager broadcast.
    handler->forceProbe();
    EXPECT_EQ (settleScans(), afterThreadProbe + 2) << "only the forced probe's own two scans";

    // A broadcast from outside a probe wakes the thread, whose probe adds two more scans.
    handler->getDeviceManager().sendChangeMessage();
    EXPECT_EQ (settleScans(), afterThreadProbe + 4) << "a change outside a probe wakes the thread";
}

TEST (DeviceLinkLifetime, QueuedRegistrationMessagesOutliveTheHandler)
{
    SimulationScope scope;

    {
        // No driver is installed. The two forced probes leave queued messages that are pumped only
        // after the handler is destroyed, and the test passes if that pumping completes.
        AudioDeviceHandler handler (nullptr);
        handler.forceProbe();
        handler.forceProbe();
    }

    testing_support::pumpMessages (200);
    SUCCEED();
}

TEST (DeviceLinkLifetime, HandlerDestroyedWhileItsProbeWaitsForTheMessageLock)
{
    SimulationScope scope;
    simulation().installDriver (vespinDriver);

    {
        // The message loop isn't pumped during the sleep, so the thread's probe is still waiting
        // for the message lock when the handler is destroyed. Zero scans afterwards shows it never
        // ran.
        AudioDeviceHandler handler (nullptr);
        handler.setFormat (2, 48000);
        handler.startThread();
        juce::Thread::sleep (200);
    }

    testing_support::pumpMessages (200);
    EXPECT_EQ (simulation().getNumScans(), 0);
}
} // namespace
