/*
 * Checks how AudioDeviceHandler finds, opens and uses a MIDI output port, using the simulated
 * driver and MIDI ports that SimulationScope provides. A parameterised suite gives a forced probe
 * lists of port names and checks which single port receives a sent message. The DeviceMidi fixture
 * adds ports, and through reachFormatNotSupported it starts the handler's thread so that the
 * thread's own probe opens the port. The remaining tests cover reopening on each probe, keeping an
 * earlier output when nothing matches or the driver is gone, dropping it when the open fails, the
 * bytes of machine-control messages, send order, and sends waiting on deviceLock.
 */
#include "DeviceLinkTestSupport.h"

#include <thread>

using namespace device_link_testing;

namespace
{
using Bytes = std::vector<juce::uint8>;

// Builds a machine-control message from a JUCE command, so each test can compare the bytes the
// simulation records for it.
juce::MidiMessage mmc (juce::MidiMessage::MidiMachineControlCommand command)
{
    return juce::MidiMessage::midiMachineControlCommand (command);
}

/** The device link with the Vespin driver installed and the given MIDI output ports. */
class DeviceMidi : public testing::Test
{
protected:
    // Registers each name as a simulated MIDI output, so that probes run after this call can see
    // it.
    void addPorts (const std::vector<juce::String>& ports)
    {
        for (auto& port : ports)
            simulation().addMidiOutput (port);
    }

    /** Thread running, 1 channel: its probe reports FormatNotSupported and opens the MIDI output. */
    void reachFormatNotSupported()
    {
        // The thread is started before setFormat, so the notification from setFormat wakes it and
        // its probe runs at once.
        handler.startThread();
        handler.setFormat (1, 48000);
        ASSERT_TRUE (waitForState (handler, DeviceState::FormatNotSupported));

        // The state is stored before the port is opened.
        ASSERT_TRUE (testing_support::pumpMessagesUntil ([this] { return handler.hasMidiOutput(); }));
    }

    // stopThread (-1) waits with no timeout, so the thread is stopped before the handler and then
    // the scope are destroyed, in reverse declaration order.
    void TearDown() override { handler.stopThread (-1); }

    // Declared before handler, so the simulation exists for the handler's whole life and is torn
    // down after it.
    SimulationScope scope;
    AudioDeviceHandler handler { nullptr };
};

//==============================================================================
struct PortCase
{
    const char* name;
    std::vector<juce::String> ports;
    const char* expectedPort; // empty: no output
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<< (std::ostream& os, const PortCase& c) { return os << c.name; }

class MidiPortSearch : public testing::TestWithParam<PortCase>
{
};

// A forced probe runs on the test thread and needs no message loop. One message is then sent, so
// exactly one port, the one kept by the probe, must have recorded it.
TEST_P (MidiPortSearch, ProbeOpensTheLastMatchingPort)
{
    SimulationScope scope;
    simulation().installDriver (vespinDriver);

    for (auto& port : GetParam().ports)
        simulation().addMidiOutput (port);

    AudioDeviceHandler handler (nullptr);
    handler.forceProbe();
    ASSERT_EQ (handler.getState(), DeviceState::DeviceFound);

    const juce::String expected (GetParam().expectedPort);
    EXPECT_EQ (handler.hasMidiOutput(), expected.isNotEmpty());

    handler.sendMidiMessage (mmc (juce::MidiMessage::mmc_recordStart));

    // The port equal to the expected name must hold one message, and every other port must hold
    // none, including earlier ports that also match. With an empty expected name no port is equal,
    // so all must stay empty.
    for (auto& port : GetParam().ports)
        EXPECT_EQ (simulation().getSentMidi (port).size(), port == expected ? 1u : 0u) << port;
}

// The last argument turns each case's name into the test name, so the names must be unique. The
// cases show that a pattern may sit inside a longer name and that letter case must match.
INSTANTIATE_TEST_SUITE_P (
    Patterns, MidiPortSearch,
    testing::Values (
        PortCase { "FirstPattern", { "Norlix MIDI Out" }, "Norlix MIDI Out" },
        PortCase { "SecondPatternInsideALongerName", { "2- Dovra-Vespin" }, "2- Dovra-Vespin" },
        PortCase { "ThirdPattern", { "XMOS USB Audio 2.0" }, "XMOS USB Audio 2.0" },
        PortCase { "FourthPattern", { "xCORE USB Audio" }, "xCORE USB Audio" },
        PortCase { "FifthPattern", { "KX9 MIDI 1" }, "KX9 MIDI 1" },
        PortCase { "FourthPatternInSmallLettersIsNotOpened", { "xcore usb audio" }, "" },
        PortCase { "LaterMatchingPortWins", { "Norlix MIDI Out", "Microsoft GS Wavetable Synth", "XMOS USB Audio" }, "XMOS USB Audio" },
        PortCase { "NoMatchingPort", { "Microsoft GS Wavetable Synth", "loopMIDI Port" }, "" },
        PortCase { "NoPortAtAll", {}, "" }),
    [] (const testing::TestParamInfo<PortCase>& paramInfo) { return std::string (paramInfo.param.name); });

// Within one probe, each matching port is opened once and a port that doesn't match is never
// opened. Together with LaterMatchingPortWins, this means the last port opened is the one kept.
TEST_F (DeviceMidi, EveryMatchingPortIsOpenedInTurn)
{
    simulation().installDriver (vespinDriver);
    addPorts ({ "Norlix MIDI Out", "Other", "1- Dovra-Vespin" });

    handler.forceProbe();

    EXPECT_EQ (simulation().getNumMidiOpenings ("Norlix MIDI Out"), 1);
    EXPECT_EQ (simulation().getNumMidiOpenings ("Other"), 0);
    EXPECT_EQ (simulation().getNumMidiOpenings ("1- Dovra-Vespin"), 1);
}

// The thread's probe opens the port once, and each of the three forced probes opens it again: 1 +
// 3 = 4. The state stays FormatNotSupported, so a forced probe doesn't overwrite it.
TEST_F (DeviceMidi, EveryProbeThatFindsTheDriverReopensThePort)
{
    simulation().installDriver (vespinDriver);
    addPorts ({ midiPort });
    reachFormatNotSupported();
    ASSERT_EQ (simulation().getNumMidiOpenings (midiPort), 1);

    for (int i = 0; i < 3; ++i)
        handler.forceProbe();

    EXPECT_EQ (handler.getState(), DeviceState::FormatNotSupported);
    EXPECT_EQ (simulation().getNumMidiOpenings (midiPort), 4);
    EXPECT_TRUE (handler.hasMidiOutput());
}

// Each pass uses a fresh handler while the simulation persists, so openings are counted from
// openingsBefore and not from zero.
TEST_F (DeviceMidi, OpeningForRoutingOpensThePortOnlyWithASupportedFormat)
{
    simulation().installDriver (vespinDriver);
    addPorts ({ midiPort });

    for (const bool supported : { false, true })
    {
        SCOPED_TRACE (supported ? "supported format" : "unsupported format");
        AudioDeviceHandler link (nullptr);
        const auto openingsBefore = simulation().getNumMidiOpenings (midiPort);

        // A forced probe finds the driver whatever the format and opens the port once.
        link.setFormat (supported ? 2 : 1, 48000);
        link.forceProbe();
        ASSERT_EQ (link.getState(), DeviceState::DeviceFound);
        ASSERT_EQ (simulation().getNumMidiOpenings (midiPort), openingsBefore + 1);

        // The thread opens for routing at once. No messages are pumped, so no later probe runs.
        link.requestState (DeviceState::Routing);
        link.startThread();
        const auto expected = supported ? DeviceState::Routing : DeviceState::NoDevice;

        // The loop polls for up to about 10000 ms in 1 ms sleeps. It never pumps messages, so the
        // only opening is the one the thread makes for routing.
        for (int i = 0; i < 10000 && link.getState() != expected; ++i)
            juce::Thread::sleep (1);

        ASSERT_EQ (link.getState(), expected);
        // With the supported format there are two openings (the probe plus the routing opening).
        // With the unsupported one there is only the probe's, and the state falls to NoDevice with
        // the stored error.
        EXPECT_EQ (simulation().getNumMidiOpenings (midiPort), openingsBefore + (supported ? 2 : 1));
        EXPECT_EQ (link.getLastError(), supported ? "" : "Channel mode not supported");
        // The thread is stopped inside the loop, before link goes out of scope at the end of the
        // pass.
        link.stopThread (-1);
    }
}

TEST_F (DeviceMidi, NoMatchingPortKeepsTheOutputOpenedEarlier)
{
    addPorts ({ midiPort });
    simulation().installDriver (vespinDriver);
    handler.forceProbe();
    ASSERT_TRUE (handler.hasMidiOutput());

    // From here on no port matches, so the thread's probe finds the driver but has nothing to
    // open. The count of 1 shows that the earlier output is kept, not reopened.
    simulation().removeMidiOutput (midiPort);
    simulation().addMidiOutput ("Microsoft GS Wavetable Synth");
    reachFormatNotSupported();

    EXPECT_TRUE (handler.hasMidiOutput());
    EXPECT_EQ (simulation().getNumMidiOpenings (midiPort), 1);
}

TEST_F (DeviceMidi, ProbeWithoutDriverKeepsTheOutput)
{
    addPorts ({ midiPort });
    simulation().installDriver (vespinDriver);
    handler.forceProbe();
    ASSERT_TRUE (handler.hasMidiOutput());

    // The thread isn't running yet. The format and the Routing request are both set before it
    // starts, so its first look opens for routing.
    handler.stopThread (-1);
    handler.setFormat (2, 48000);
    handler.requestState (DeviceState::Routing);
    handler.startThread();
    ASSERT_TRUE (waitForState (handler, DeviceState::Routing));
    simulation().uninstallDriver (vespinDriver);
    ASSERT_TRUE (waitForState (handler, DeviceState::NoDevice));
    const auto openings = simulation().getNumMidiOpenings (midiPort);

    // Once the driver is gone, a forced probe changes neither the state nor the opening count, and
    // the output opened earlier still delivers messages.
    handler.forceProbe();

    EXPECT_EQ (handler.getState(), DeviceState::NoDevice);
    EXPECT_TRUE (handler.hasMidiOutput()) << "the MMC buttons stay usable";
    EXPECT_EQ (simulation().getNumMidiOpenings (midiPort), openings);

    handler.sendMidiMessage (mmc (juce::MidiMessage::mmc_recordStop));
    EXPECT_EQ (simulation().getSentMidi (midiPort).size(), 1u);
}

TEST_F (DeviceMidi, MatchingPortThatFailsToOpenLeavesNoOutput)
{
    simulation().installDriver (vespinDriver);
    addPorts ({ midiPort });
    reachFormatNotSupported();
    // The probe stores the state before it opens the port.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return handler.hasMidiOutput(); }, 10000));

    // Unlike the case with no matching port, a matching port that refuses to open clears the
    // output, so later sends go nowhere.
    simulation().setMidiOutputRefusesOpen (midiPort, true);
    handler.forceProbe();

    EXPECT_FALSE (handler.hasMidiOutput());
    handler.sendMidiMessage (mmc (juce::MidiMessage::mmc_recordStart));
    EXPECT_TRUE (simulation().getSentMidi (midiPort).empty());
}

TEST_F (DeviceMidi, MmcCommandsGoOutAsSixBytes)
{
    simulation().installDriver (vespinDriver);
    addPorts ({ midiPort });
    handler.forceProbe();

    // The second member of each pair is the byte expected in the fifth position of the sent
    // message.
    const std::pair<juce::MidiMessage::MidiMachineControlCommand, juce::uint8> commands[] = {
        { juce::MidiMessage::mmc_stop, 0x01 },          // Ref -
        { juce::MidiMessage::mmc_play, 0x02 },          // Ref +
        { juce::MidiMessage::mmc_fastforward, 0x04 },   // Time
        { juce::MidiMessage::mmc_rewind, 0x05 },        // Reset
        { juce::MidiMessage::mmc_recordStart, 0x06 },   // Start
        { juce::MidiMessage::mmc_recordStop, 0x07 },    // Stop
    };

    for (auto& command : commands)
        handler.sendMidiMessage (mmc (command.first));

    const auto sent = simulation().getSentMidi (midiPort);
    ASSERT_EQ (sent.size(), std::size (commands));

    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ (sent[i], (Bytes { 0xf0, 0x7f, 0x00, 0x06, commands[i].second, 0xf7 }));
}

TEST_F (DeviceMidi, BufferWithResetThenStartArrivesInThatOrder)
{
    simulation().installDriver (vespinDriver);
    addPorts ({ midiPort });
    handler.forceProbe();

    juce::MidiBuffer buffer;
    // Both events sit at sample position 0, so only the order in which they were added can decide
    // the order in which they are sent.
    buffer.addEvent (mmc (juce::MidiMessage::mmc_rewind), 0);
    buffer.addEvent (mmc (juce::MidiMessage::mmc_recordStart), 0);
    handler.sendMidiBuffer (buffer);

    const auto sent = simulation().getSentMidi (midiPort);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0], (Bytes { 0xf0, 0x7f, 0x00, 0x06, 0x05, 0xf7 }));
    EXPECT_EQ (sent[1], (Bytes { 0xf0, 0x7f, 0x00, 0x06, 0x06, 0xf7 }));
}

TEST_F (DeviceMidi, SendingWithoutOutputDoesNothing)
{
    // The port exists but no probe ever ran, so both send paths must do nothing and must not open
    // the port.
    addPorts ({ midiPort });

    handler.sendMidiMessage (mmc (juce::MidiMessage::mmc_recordStart));
    juce::MidiBuffer buffer;
    buffer.addEvent (mmc (juce::MidiMessage::mmc_recordStart), 0);
    handler.sendMidiBuffer (buffer);

    EXPECT_FALSE (handler.hasMidiOutput());
    EXPECT_TRUE (simulation().getSentMidi (midiPort).empty());
}

TEST_F (DeviceMidi, SendsWaitForTheDeviceLock)
{
    simulation().installDriver (vespinDriver);
    addPorts ({ midiPort });
    handler.forceProbe();

    std::atomic<bool> released { false }, sentBeforeRelease { false };
    std::thread sender;

    {
        // The test thread holds the device lock while the sender tries to send. released is set
        // while the lock is still held, so a send that returned early would leave
        // sentBeforeRelease true.
        const juce::ScopedLock sl (handler.deviceLock);

        sender = std::thread ([&]
        {
            handler.sendMidiMessage (mmc (juce::MidiMessage::mmc_recordStop));
            sentBeforeRelease = ! released.load();
        });

        juce::Thread::sleep (100);
        EXPECT_TRUE (simulation().getSentMidi (midiPort).empty());
        released = true;
    }

    // The join comes after the lock's scope ends. Joining while the lock was held would deadlock,
    // because the sender is blocked on that lock.
    sender.join();
    EXPECT_FALSE (sentBeforeRelease.load());
    EXPECT_EQ (simulation().getSentMidi (midiPort).size(), 1u);
}

TEST (DeviceMidiNames, InputPatternsMatchTheOutputOnesButTheFirst)
{
    // Only index 0 differs between the input and output name tables. Indices 1 to 4 must be equal.
    EXPECT_EQ (AudioDeviceHandler::midiInputPortNames[0], "Norlix MIDI In");

    for (int i = 1; i < 5; ++i)
        EXPECT_EQ (AudioDeviceHandler::midiInputPortNames[i], AudioDeviceHandler::midiOutputPortNames[i]);
}
} // namespace
