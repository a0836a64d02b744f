/*
 * Exercises the simulated device platform, a process-wide singleton that holds installed drivers,
 * queued open errors, connection states, the recordings of what each device played, and the MIDI
 * sent to each port. An environment variable can name a control folder: its "drivers" and
 * "midi-outputs" files add names at each scan, and it receives a MIDI log and a WAV file per
 * opening. Tests that touch this state construct CleanPlatform first, so nothing carries over
 * between tests. Devices come from SimulatedAsioDeviceType after a scan and are opened with a set
 * of output bits. They are started with TestCallback, whose counters the test thread reads while
 * the device plays on its own thread, or on the caller's thread when the manual clock is on.
 */
#include "platform/AsioDeviceManager.h"
#include "platform/Platform.h"
#include "platform/simulation/SimulatedAsioDevice.h"
#include "platform/simulation/SimulatedAsioDeviceType.h"
#include "platform/simulation/SimulatedDevicePlatform.h"
#include "support/FifoSwapper.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <thread>

namespace
{
using platform::SimulatedDevicePlatform;

// Used both to install the driver and to create its device; tests using the control folder write
// it as a line of the drivers file.
const juce::String driver = "Norlix Dovra Vespin ASIO Driver";

// Every test works on this one shared instance, which is why CleanPlatform resets it on both sides
// of a test.
SimulatedDevicePlatform& simulation() { return SimulatedDevicePlatform::getInstance(); }

/** Leaves the platform empty, without control folder, before and after a test. */
struct CleanPlatform
{
    // Unsets the folder variable and resets the singleton both when built and when destroyed, so
    // the test starts from nothing and leaves nothing, even when an ASSERT returns early.
    CleanPlatform()
    {
        unsetenv (SimulatedDevicePlatform::environmentVariable);
        simulation().reset();
    }

    ~CleanPlatform()
    {
        unsetenv (SimulatedDevicePlatform::environmentVariable);
        simulation().reset();
    }
};

/** Points the environment variable at a fresh folder for the test's life. */
struct ControlFolder
{
    // The folder is created before the variable points at it, so the platform is never directed to
    // a path that does not exist yet.
    ControlFolder()
    {
        folder.createDirectory();
        setenv (SimulatedDevicePlatform::environmentVariable, folder.getFullPathName().toRawUTF8(), 1);
    }

    // Tests declare this after CleanPlatform, so it is destroyed first and CleanPlatform's reset
    // then runs with the variable already unset and the folder gone.
    ~ControlFolder()
    {
        unsetenv (SimulatedDevicePlatform::environmentVariable);
        folder.deleteRecursively();
    }

    // A named entry in the folder, such as "drivers", "midi-outputs", "midi.log" or "output.wav"
    // below.
    juce::File file (const char* name) const { return folder.getChildFile (name); }

    // Made by mkdtemp: JUCE's temporary names can repeat in test processes started together, which
    // then shared one folder.
    static juce::File makeUniqueFolder()
    {
        // mkdtemp rewrites the trailing XXXXXX in place and creates the folder, so the template
        // must be a writable array. On failure an empty path is kept.
        char path[] = "/tmp/LinveroControlXXXXXX";
        return juce::File (::mkdtemp (path) != nullptr ? juce::String (path) : juce::String());
    }

    // A default member initialiser, so the folder name exists before the constructor body creates
    // it and sets the variable.
    juce::File folder { makeUniqueFolder() };
};

/** Counts what a device does to its callback; writes a running number into every output sample. */
class TestCallback : public juce::AudioIODeviceCallback
{
public:
    // Writes the running number next into each frame, positive on channel 0 and negative on every
    // other channel, continuing across blocks. For example, the first stereo block of 480 frames
    // holds 1 to 480 and -1 to -480, and the second starts at 481. Inputs are ignored.
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int i = 0; i < numSamples; ++i, ++next)
            for (int c = 0; c < numOutputs; ++c)
                outputs[c][i] = (float) (next * (c == 0 ? 1 : -1));

        // Thread and count are recorded after the samples are written, so a test that sees the
        // count raised also sees the block's data written.
        callbackThread = juce::Thread::getCurrentThreadId();
        ++blocks;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        startedWith = device;
        ++starts;
    }

    void audioDeviceStopped() override
    {
        stoppedOn = juce::Thread::getCurrentThreadId();
        ++stops;
    }

    void audioDeviceError (const juce::String& message) override { error = message; }

    // Atomic because the device's thread changes them while the test thread polls them.
    std::atomic<int> blocks { 0 }, starts { 0 }, stops { 0 };
    std::atomic<juce::Thread::ThreadID> callbackThread { nullptr }, stoppedOn { nullptr };
    juce::AudioIODevice* startedWith = nullptr;
    juce::String error;
    // Starts at 1, so the first written sample is never 0; the recording test relies on that to
    // find where writing began.
    juce::int64 next = 1;
};

// Scans a fresh type on each call, so the result follows the drivers present now. It gives null
// when the name was not found, and takes ownership of the device.
std::unique_ptr<juce::AudioIODevice> createDevice (const juce::String& name)
{
    platform::SimulatedAsioDeviceType type;
    type.scanForDevices();
    return std::unique_ptr<juce::AudioIODevice> (type.createDevice (name, name));
}

// Bit set with the first count bits on, as open takes for its active outputs; outputs (2) sets
// bits 0 and 1.
juce::BigInteger outputs (int count)
{
    juce::BigInteger bits;
    bits.setRange (0, count, true);
    return bits;
}

//==============================================================================
TEST (SimulatedPlatform, WithoutSetupThereIsNoDriverAndNoPort)
{
    CleanPlatform clean;

    // With nothing installed and no folder set, scans find nothing and creating the named device
    // gives null.
    EXPECT_TRUE (simulation().scanDriverNames().isEmpty());
    EXPECT_TRUE (platform::getMidiOutputDevices().isEmpty());
    EXPECT_EQ (createDevice (driver), nullptr);
}

TEST (SimulatedPlatform, DeviceManagerOffersOnlyTheAsioType)
{
    CleanPlatform clean;
    platform::AsioDeviceManager manager;

    const auto& types = manager.getAvailableDeviceTypes();
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->getTypeName(), "ASIO");
    EXPECT_FALSE (types[0]->hasSeparateInputsAndOutputs());
}

TEST (SimulatedPlatform, TypeListsInstalledDriversInOrder)
{
    CleanPlatform clean;
    // B is installed before A, and the listing expects B first, so installation order is kept
    // rather than sorted.
    simulation().installDriver ("B driver");
    simulation().installDriver ("A driver");

    platform::SimulatedAsioDeviceType type;
    EXPECT_EQ (type.getTypeName(), "ASIO");
    type.scanForDevices();
    EXPECT_EQ (type.getDeviceNames (false), juce::StringArray ({ "B driver", "A driver" }));

    simulation().uninstallDriver ("B driver");
    EXPECT_EQ (type.getDeviceNames (false).size(), 2) << "the list changes only with a scan";
    type.scanForDevices();
    EXPECT_EQ (type.getDeviceNames (false), juce::StringArray ({ "A driver" }));
    EXPECT_EQ (type.createDevice ("B driver", "B driver"), nullptr);
}

TEST (SimulatedPlatform, ComIsOnlyCountedForTheCallingThread)
{
    // Compared with the count before the call, since earlier tests on this thread may already have
    // counted; a newly started thread must read 0.
    const auto before = platform::getNumComInitialisationsOnThisThread();
    platform::initialiseComForThisThread();
    EXPECT_EQ (platform::getNumComInitialisationsOnThisThread(), before + 1);

    int onOtherThread = -1;
    std::thread other ([&] { onOtherThread = platform::getNumComInitialisationsOnThisThread(); });
    other.join();
    EXPECT_EQ (onOtherThread, 0);
}

//==============================================================================
TEST (SimulatedDevice, OpeningChecksRateOutputsAndTheDriver)
{
    CleanPlatform clean;
    simulation().installDriver (driver);

    struct Case
    {
        const char* what;
        int numOutputs;
        double rate;
        bool opens;
    };

    const Case cases[] = {
        { "stereo at 48000", 2, 48000.0, true },
        { "six at 96000", 6, 96000.0, true },
        { "six at 44100", 6, 44100.0, true },
        { "rate below", 2, 32000.0, false },
        { "rate above", 2, 192000.0, false },
        { "four outputs", 4, 48000.0, false },
        { "one output", 1, 48000.0, false },
    };

    for (auto& c : cases)
    {
        // A new device for each row, so a refused row never starts from a device left open by the
        // row before.
        auto device = createDevice (driver);
        ASSERT_NE (device, nullptr);
        // An empty error means the opening succeeded; the same string must come back from
        // getLastError, and isOpen must agree.
        const auto error = device->open ({}, outputs (c.numOutputs), c.rate, 512);
        EXPECT_EQ (error.isEmpty(), c.opens) << c.what << ": " << error;
        EXPECT_EQ (device->isOpen(), c.opens) << c.what;
        EXPECT_EQ (device->getLastError(), error);

        if (c.opens)
        {
            EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), c.numOutputs);
            EXPECT_EQ (device->getCurrentSampleRate(), c.rate);
        }
    }
}

TEST (SimulatedDevice, QueuedResultsUnplugAndUninstallMakeOpeningsFail)
{
    CleanPlatform clean;
    simulation().installDriver (driver);
    auto device = createDevice (driver);

    // Queued results are used one per opening, in order. "" lets the first succeed and the text
    // fails the second, and once the queue is used up the third opens normally at 44100 Hz. The
    // unplugged and the uninstalled driver then fail the fourth and fifth, and all five attempts
    // are counted, failed ones included.
    simulation().queueOpenErrors (driver, { "", "Sample rate refused" });
    EXPECT_TRUE (device->open ({}, outputs (2), 48000.0, 512).isEmpty());
    EXPECT_EQ (device->open ({}, outputs (2), 44100.0, 512), "Sample rate refused");
    EXPECT_TRUE (device->open ({}, outputs (2), 44100.0, 512).isEmpty());

    simulation().setDeviceConnected (driver, false);
    EXPECT_FALSE (device->open ({}, outputs (2), 48000.0, 512).isEmpty());
    // Reconnected before uninstalling, so the last failure comes from the uninstall alone.
    simulation().setDeviceConnected (driver, true);

    simulation().uninstallDriver (driver);
    EXPECT_FALSE (device->open ({}, outputs (2), 48000.0, 512).isEmpty());
    EXPECT_EQ (simulation().getNumOpenings (driver), 5);
}

TEST (SimulatedDevice, PlaysAtItsOwnPaceOnItsOwnThreadAndRecordsItsOutputs)
{
    CleanPlatform clean;
    simulation().installDriver (driver);
    auto device = createDevice (driver);
    TestCallback callback;

    ASSERT_TRUE (device->open ({}, outputs (2), 48000.0, 480).isEmpty()); // 10 ms blocks
    // Taken before start, so the elapsed time covers every block the device produced.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    device->start (&callback);
    EXPECT_EQ (callback.starts.load(), 1);
    EXPECT_EQ (callback.startedWith, device.get());
    EXPECT_TRUE (device->isPlaying());

    // Waits up to 10000 ms while pumping messages; 30 blocks at real-time pace take about 300 ms.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return callback.blocks >= 30; }, 10000));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    // 29 periods are 290 ms; the bound of 250 ms leaves 40 ms of slack for timer inaccuracy.
    EXPECT_GE (elapsed, 250.0) << "30 blocks of 10 ms cannot come in less than 29 block periods";
    EXPECT_NE (callback.callbackThread.load(), juce::Thread::getCurrentThreadId());

    device->stop();
    EXPECT_EQ (callback.stops.load(), 1);
    // Counted after stop and before close. The recording must hold at least this many blocks of
    // 480 frames, and may hold more from before the callback was set.
    const auto playedWithCallback = callback.blocks.load();
    device->close();

    const auto recording = simulation().getLastRecording (driver);
    EXPECT_EQ (recording.sampleRate, 48000.0);
    EXPECT_EQ (recording.blockSize, 480);
    ASSERT_EQ (recording.audio.getNumChannels(), 2);
    ASSERT_GE (recording.audio.getNumSamples(), playedWithCallback * 480);

    // Blocks before the start hold the silence of a fresh device; then the callback's numbers.
    int firstWritten = -1;

    // The callback's first value is 1, never 0, so the first non-zero sample on channel 0 is where
    // its writing begins.
    for (int i = 0; i < recording.audio.getNumSamples() && firstWritten < 0; ++i)
        if (recording.audio.getSample (0, i) != 0.0f)
            firstWritten = i;

    ASSERT_GE (firstWritten, 0);

    // Frame i after that must hold i+1 on channel 0 and -(i+1) on channel 1, so no block was lost,
    // repeated or reordered; for example, offset 480 must hold 481, the first frame of the second
    // block.
    for (int i = 0; i < playedWithCallback * 480; ++i)
    {
        ASSERT_EQ (recording.audio.getSample (0, firstWritten + i), (float) (i + 1));
        ASSERT_EQ (recording.audio.getSample (1, firstWritten + i), (float) -(i + 1));
    }

    EXPECT_FALSE (recording.stoppedByItself);
}

TEST (SimulatedDevice, UnpluggedDeviceStopsByItself)
{
    CleanPlatform clean;
    simulation().installDriver (driver);
    auto device = createDevice (driver);
    TestCallback callback;
    // Six outputs at 96000 Hz, one of the settings that open in the opening test.
    ASSERT_TRUE (device->open ({}, outputs (6), 96000.0, 512).isEmpty());
    device->start (&callback);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return callback.blocks > 2; }));
    EXPECT_EQ (simulation().getNumRunningDevices (driver), 1);

    // Unplugging a running device makes it stop from its own thread; the test waits for the
    // callback to be told instead of calling stop.
    simulation().setDeviceConnected (driver, false);

    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return callback.stops == 1; }));
    EXPECT_NE (callback.stoppedOn.load(), juce::Thread::getCurrentThreadId()) << "told on the device's thread";
    EXPECT_FALSE (device->isPlaying());
    EXPECT_EQ (simulation().getNumRunningDevices (driver), 0);
    EXPECT_TRUE (simulation().getLastRecording (driver).stoppedByItself);

    // Stopping and closing after the device stopped by itself must not call audioDeviceStopped a
    // second time.
    device->stop();
    device->close();
    EXPECT_EQ (callback.stops.load(), 1) << "stopped once";
}

TEST (SimulatedDevice, ManualClockPlaysOnTheCallersThread)
{
    CleanPlatform clean;
    simulation().installDriver (driver);
    // With the manual clock, blocks run only inside runBlocks, on the calling thread, so pumping
    // messages plays nothing.
    simulation().setManualClock (true);
    auto device = createDevice (driver);
    TestCallback callback;
    ASSERT_TRUE (device->open ({}, outputs (2), 44100.0, 256).isEmpty());
    device->start (&callback);

    testing_support::pumpMessages (100);
    EXPECT_EQ (callback.blocks.load(), 0);

    // runBlocks returns how many blocks it ran: 3 here, recording 3 * 256 = 768 frames, and 0 once
    // the driver is gone.
    EXPECT_EQ (simulation().runBlocks (driver, 3), 3);
    EXPECT_EQ (callback.blocks.load(), 3);
    EXPECT_EQ (callback.callbackThread.load(), juce::Thread::getCurrentThreadId());
    EXPECT_EQ (simulation().getLastRecording (driver).audio.getNumSamples(), 3 * 256);

    // Under the manual clock the error reaches the callback before reportDeviceError returns.
    simulation().reportDeviceError (driver, "Overload");
    EXPECT_EQ (callback.error, "Overload");

    simulation().uninstallDriver (driver);
    EXPECT_EQ (callback.stops.load(), 1) << "with the manual clock the device stops at once";
    EXPECT_EQ (simulation().runBlocks (driver, 3), 0);
}

TEST (SimulatedDevice, RecordingKeepsItsCapacityAndCountsTheRest)
{
    CleanPlatform clean;
    simulation().installDriver (driver);
    simulation().setManualClock (true);
    simulation().setRecordingCapacity (0.01); // 441 frames at 44100 Hz
    auto device = createDevice (driver);
    ASSERT_TRUE (device->open ({}, outputs (2), 44100.0, 256).isEmpty());

    // The device is opened but never started, yet runBlocks still records. Two blocks of 256 make
    // 512 frames: 441 fit the capacity, and the other 71 are only counted as dropped.
    simulation().runBlocks (driver, 2);

    const auto recording = simulation().getLastRecording (driver);
    EXPECT_EQ (recording.audio.getNumSamples(), 441);
    EXPECT_EQ (recording.numDroppedFrames, 512 - 441);
}

//==============================================================================
TEST (SimulatedMidi, PortsAreListedOpenedAndRecorded)
{
    CleanPlatform clean;
    simulation().addMidiOutput ("First");
    simulation().addMidiOutput ("Second");
    // A second port named "First" is a separate device: the listing keeps all three in the order
    // added, with distinct identifiers.
    simulation().addMidiOutput ("First");

    const auto devices = platform::getMidiOutputDevices();
    ASSERT_EQ (devices.size(), 3);
    EXPECT_EQ (devices[0].name, "First");
    EXPECT_EQ (devices[1].name, "Second");
    EXPECT_NE (devices[0].identifier, devices[2].identifier);

    // Ports are opened by identifier, not by name; the sent bytes are kept per port name.
    auto port = platform::openMidiOutput (devices[1].identifier);
    ASSERT_NE (port, nullptr);
    port->sendMessageNow (juce::MidiMessage::midiMachineControlCommand (juce::MidiMessage::mmc_recordStart));
    EXPECT_EQ (simulation().getSentMidi ("Second"), (std::vector<std::vector<juce::uint8>> { { 0xf0, 0x7f, 0x00, 0x06, 0x06, 0xf7 } }));
    EXPECT_EQ (simulation().getNumMidiOpenings ("Second"), 1);

    EXPECT_EQ (platform::openMidiOutput ("no such port"), nullptr);

    // A refusal makes opening give null, and lifting it lets the same identifier open again.
    simulation().setMidiOutputRefusesOpen ("First", true);
    EXPECT_EQ (platform::openMidiOutput (devices[0].identifier), nullptr);
    simulation().setMidiOutputRefusesOpen ("First", false);
    EXPECT_NE (platform::openMidiOutput (devices[0].identifier), nullptr);

    // A port opened before its removal still accepts messages, but they are no longer recorded,
    // and its identifier no longer opens.
    simulation().removeMidiOutput ("Second");
    port->sendMessageNow (juce::MidiMessage::midiMachineControlCommand (juce::MidiMessage::mmc_recordStop));
    EXPECT_EQ (simulation().getSentMidi ("Second").size(), 1u) << "a removed port sends into the void";
    EXPECT_EQ (platform::openMidiOutput (devices[1].identifier), nullptr);
}

TEST (SimulatedMidi, HexLine)
{
    const juce::uint8 bytes[] = { 0xf0, 0x7f, 0x00, 0x06, 0x06, 0xf7 };
    // Upper-case hex, two digits per byte, single spaces between bytes and none at the end.
    EXPECT_EQ (SimulatedDevicePlatform::toHexLine (bytes, 6), "F0 7F 00 06 06 F7");
}

//==============================================================================
TEST (SimulatedControlFolder, ListsAreReadAgainAtEveryScan)
{
    CleanPlatform clean;
    ControlFolder control;
    simulation().installDriver ("Installed");

    EXPECT_EQ (simulation().scanDriverNames(), juce::StringArray ({ "Installed" }));

    // A blank line, spaces around a name and a CRLF ending are all dropped, so the file yields
    // exactly two names. These follow the installed driver in the listing.
    control.file ("drivers").replaceWithText (driver + "\n\n  Norlix USB Audio ASIO Driver  \r\n");
    control.file ("midi-outputs").replaceWithText ("Norlix MIDI Out\nOther\n");

    EXPECT_EQ (simulation().scanDriverNames(), juce::StringArray ({ "Installed", driver.toRawUTF8(), "Norlix USB Audio ASIO Driver" }));

    const auto ports = platform::getMidiOutputDevices();
    ASSERT_EQ (ports.size(), 2);
    EXPECT_EQ (ports[0].name, "Norlix MIDI Out");
    EXPECT_EQ (ports[1].name, "Other");

    // Emptying the file removes its names at the next scan, while installed drivers stay.
    control.file ("drivers").replaceWithText ("");
    EXPECT_EQ (simulation().scanDriverNames(), juce::StringArray ({ "Installed" }));
}

TEST (SimulatedControlFolder, ListsThatCannotBeReadSafelyAreIgnored)
{
    CleanPlatform clean;
    ControlFolder control;
    const auto drivers = control.file ("drivers");

    struct Case
    {
        const char* name;
        std::function<void()> make;
    };

    // Each row makes the whole list unread: even the valid first line of the oversized file is not
    // listed.
    const Case cases[] = {
        { "IllFormedUtf8", [&] { drivers.replaceWithData ("\xC3\n\xFF\xFE\xE2\x82\n", 7); } },
        { "TooLarge", [&] { drivers.replaceWithText (driver + "\n" + juce::String::repeatedString ("x", 70 * 1024)); } },
        // Opening a FIFO for reading would wait for a writer for ever.
        { "Fifo", [&] { drivers.deleteFile(); ASSERT_EQ (mkfifo (drivers.getFullPathName().toRawUTF8(), 0600), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.make();
        EXPECT_TRUE (simulation().scanDriverNames().isEmpty());
        // Deleted after each row, so the next row starts from no file at that path.
        drivers.deleteFile();
    }
}

// Another process swaps each list for a FIFO and back while the lists are read: a reading
// that checked the type first and then opened by name would block for ever, and one that
// read what it opened without checking it would list what a FIFO's writer put there.
TEST (SimulatedControlFolder, ListsSwappedForFifosAreReadOrIgnoredWithoutBlocking)
{
    using testing_support::FifoSwapper;
    CleanPlatform clean;
    ControlFolder control;
    int numFound = 0, numEmpty = 0, numFifos = 0, numFailures = 0;

    {
        FifoSwapper drivers (control.file ("drivers"), (driver + "\n").toStdString());
        FifoSwapper ports (control.file ("midi-outputs"), "Norlix MIDI Out\n");
        const testing_support::HangGuard guard ("Reading the lists swapped for FIFOs", FifoSwapper::hangBound);

        for (const auto started = std::chrono::steady_clock::now(); FifoSwapper::keepReading (numFound, numEmpty, started);)
        {
            // Waits for a new swap of both files before each reading.
            drivers.waitForNextSwap();
            ports.waitForNextSwap();
            const auto names = simulation().scanDriverNames();
            // A list must be exactly the one name or nothing; anything else fails and is printed
            // joined by "|".
            EXPECT_TRUE (names.isEmpty() || names == juce::StringArray ({ driver })) << names.joinIntoString ("|");

            const auto devices = platform::getMidiOutputDevices();
            EXPECT_TRUE (devices.isEmpty() || (devices.size() == 1 && devices[0].name == "Norlix MIDI Out"));

            // The lists hold a name, unless the reading met a FIFO.
            (names.isEmpty() ? numEmpty : numFound) += 1;
            (devices.isEmpty() ? numEmpty : numFound) += 1;
        }

        // Read inside the block, before the swappers are destroyed at its end.
        numFifos = drivers.getNumFifos() + ports.getNumFifos();
        numFailures = drivers.getNumFailures() + ports.getNumFailures();
    }

    std::cout << numFound << " lists read, " << numEmpty << " FIFOs ignored, " << numFifos << " swaps for a FIFO" << std::endl;

    // Checked first: if no FIFO was ever put in place, the counts below prove nothing.
    ASSERT_EQ (numFailures, 0) << "no FIFO could be put in place";
    EXPECT_GE (numFound, FifoSwapper::numMeetingsWanted) << "readings of a list";
    EXPECT_GE (numEmpty, FifoSwapper::numMeetingsWanted) << "readings that met a FIFO";
}

TEST (SimulatedControlFolder, DriverTakenOutOfTheListUnplugsItsRunningDevice)
{
    CleanPlatform clean;
    ControlFolder control;
    control.file ("drivers").replaceWithText (driver + "\n");

    auto device = createDevice (driver);
    TestCallback callback;
    ASSERT_TRUE (device->open ({}, outputs (2), 48000.0, 512).isEmpty());
    device->start (&callback);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return callback.blocks > 2; }));

    // No scan is called here, so the platform notices the rewritten list by itself while the
    // device runs, and the device stops as an unplugged one does.
    control.file ("drivers").replaceWithText ("Another Driver\n");
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return callback.stops == 1; }));
    EXPECT_EQ (simulation().getNumRunningDevices (driver), 0);
    EXPECT_TRUE (simulation().getLastRecording (driver).stoppedByItself);
    device->close();

    // Listed again: found and opened as before.
    control.file ("drivers").replaceWithText (driver + "\n");
    EXPECT_TRUE (simulation().scanDriverNames().contains (driver));
    TestCallback again;
    // The same device object opens again once its driver is listed again.
    ASSERT_TRUE (device->open ({}, outputs (2), 48000.0, 512).isEmpty());
    device->start (&again);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return again.blocks > 2; }));
    EXPECT_EQ (simulation().getNumRunningDevices (driver), 1);
    device->close();
}

TEST (SimulatedControlFolder, MidiMessagesAreLoggedAsHexLines)
{
    CleanPlatform clean;
    ControlFolder control;
    control.file ("midi-outputs").replaceWithText ("Norlix MIDI Out\n");

    auto port = platform::openMidiOutput (platform::getMidiOutputDevices()[0].identifier);
    ASSERT_NE (port, nullptr);
    port->sendMessageNow (juce::MidiMessage::midiMachineControlCommand (juce::MidiMessage::mmc_rewind));
    port->sendMessageNow (juce::MidiMessage::midiMachineControlCommand (juce::MidiMessage::mmc_recordStart));

    // Each sent message is appended to midi.log as one hex line ending in a newline, in the order
    // sent.
    EXPECT_EQ (control.file ("midi.log").loadFileAsString(), "F0 7F 00 06 05 F7\nF0 7F 00 06 06 F7\n");
}

TEST (SimulatedControlFolder, EveryOpeningWritesANewFloatWavFile)
{
    CleanPlatform clean;
    ControlFolder control;
    control.file ("drivers").replaceWithText (driver + "\n");
    simulation().setManualClock (true);

    platform::AsioDeviceManager manager;
    // Zero inputs and two outputs, with the named driver as the preferred device.
    // setAudioDeviceSetup then reopens it at 48000 Hz, which starts a new output.wav.
    ASSERT_TRUE (manager.initialise (0, 2, nullptr, true, driver, nullptr).isEmpty());
    auto setup = manager.getAudioDeviceSetup();
    setup.sampleRate = 48000.0;
    ASSERT_TRUE (manager.setAudioDeviceSetup (setup, true).isEmpty());

    TestCallback callback;
    manager.addAudioCallback (&callback);
    // Four manual blocks of 512 frames make 2048, so the callback writes 1 to 2048, and channel
    // 1's last sample is -2048.
    ASSERT_EQ (simulation().runBlocks (driver, 4), 4);
    manager.removeAudioCallback (&callback);
    manager.closeAudioDevice();

    auto readWav = [&]
    {
        juce::WavAudioFormat format;
        // Passing true makes the reader delete the stream if it cannot be opened; otherwise the
        // reader owns it.
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (control.file ("output.wav").createInputStream().release(), true));
        return reader;
    };

    {
        auto reader = readWav();
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 32u);
        EXPECT_TRUE (reader->usesFloatingPointData);
        ASSERT_EQ (reader->lengthInSamples, 4 * 512);

        juce::AudioBuffer<float> contents (2, 4 * 512);
        reader->read (&contents, 0, 4 * 512, 0, true, true);
        EXPECT_EQ (contents.getSample (0, 0), 1.0f);
        EXPECT_EQ (contents.getSample (1, 2047), -2048.0f);
    }

    // A new opening starts a new file.
    ASSERT_TRUE (manager.initialise (0, 2, nullptr, true, driver, nullptr).isEmpty());
    ASSERT_EQ (simulation().runBlocks (driver, 1), 1);
    manager.closeAudioDevice();

    auto reader = readWav();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 512);
}
} // namespace
