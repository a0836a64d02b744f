#pragma once

#include "platform/MidiOutputPort.h"
#include "SimulatedOutputRecorder.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <map>
#include <memory>
#include <vector>

namespace platform
{
class SimulatedAsioDevice;

/**
    The simulated stand-in for the ASIO drivers and MIDI output ports of the
    system, shared by the whole process.

    Nothing exists until it is installed: a test installs drivers and adds
    MIDI output ports through this interface. From outside the process the
    folder named by the environment variable NORLIX_SIMULATED_DEVICE does the
    same: its file "drivers" lists driver names and its file "midi-outputs"
    MIDI output port names, one per line, read again at every scan. With that
    folder set, every opening of a device writes what it plays to
    "output.wav" there (a new file each time), and every MIDI message sent is
    appended to "midi.log" as one line of upper-case hex bytes.

    A device plays at the real pace of its rate and block size on its own
    thread; with the manual clock, devices opened afterwards play only when a
    test calls runBlocks, on the test's thread.

    Threads: every method may be called on any thread; each takes the
    platform's lock briefly (runBlocks holds it while it plays).
*/
class SimulatedDevicePlatform
{
public:
    /** How an installed driver's device behaves. */
    struct DriverOptions
    {
        int numOutputChannels = 6;
        double defaultSampleRate = 44100.0;
        int defaultBufferSize = 512;
    };

    /** The environment variable that names the control folder. */
    static constexpr const char* environmentVariable = "NORLIX_SIMULATED_DEVICE";

    /** The process-wide instance. */
    static SimulatedDevicePlatform& getInstance();

    /** Removes every driver, port, recording, failure and count; the clock goes back to real time.
        Devices that are open keep running. */
    void reset();

    //==============================================================================
    /** Installs a driver; its name is listed at the next scan. */
    void installDriver (const juce::String& name, DriverOptions options);
    /** Installs a driver with a device of six outputs, 44100 Hz and 512-sample blocks by default. */
    void installDriver (const juce::String& name);
    /** Uninstalls a driver: it is no longer listed, and its running devices stop by themselves. */
    void uninstallDriver (const juce::String& name);
    /** Unplugs or plugs in a driver's device. Unplugged, its running devices stop by
        themselves and openings fail; the driver stays listed. */
    void setDeviceConnected (const juce::String& driverName, bool shouldBeConnected);
    /** Queues the results of the driver's next openings, one per opening: an empty
        text lets it succeed, any other text is the opening's error. */
    void queueOpenErrors (const juce::String& driverName, const juce::StringArray& results);
    /** Makes the driver's running devices report an error to their callbacks. */
    void reportDeviceError (const juce::String& driverName, const juce::String& message);

    /** The installed drivers, then those listed in the control folder; counts as a scan. */
    juce::StringArray scanDriverNames();
    int getNumScans() const;
    /** How many openings of the driver's devices got as far as the device (failed ones included). */
    int getNumOpenings (const juce::String& driverName) const;
    /** How many of the driver's devices are open and have not stopped by themselves. */
    int getNumRunningDevices (const juce::String& driverName) const;
    /** The options of a driver (defaults for one only listed in the control folder). */
    DriverOptions getDriverOptions (const juce::String& driverName) const;

    //==============================================================================
    /** With the manual clock, devices opened afterwards play only through runBlocks. */
    void setManualClock (bool shouldUseManualClock);
    bool isManualClock() const;
    /** Plays numBlocks blocks on the calling thread on every running manual-clock device
        of the driver; returns the number of blocks played. */
    int runBlocks (const juce::String& driverName, int numBlocks);

    //==============================================================================
    /** How many seconds each opening keeps in memory (10 s unless changed). */
    void setRecordingCapacity (double seconds);
    /** What the driver's most recent opening played (empty when it was never opened). */
    SimulatedRecording getLastRecording (const juce::String& driverName) const;

    //==============================================================================
    /** Adds a MIDI output port at the end of the list. */
    void addMidiOutput (const juce::String& name);
    /** Removes the MIDI output ports of that name; ports already open send into the void. */
    void removeMidiOutput (const juce::String& name);
    /** Makes openings of the ports of that name fail, or succeed again. */
    void setMidiOutputRefusesOpen (const juce::String& name, bool shouldRefuse);

    /** The MIDI output ports: those added, then those listed in the control folder. */
    juce::Array<juce::MidiDeviceInfo> getMidiOutputDevices() const;
    /** Opens a listed port by identifier; nullptr when it is not listed or refuses. */
    std::unique_ptr<MidiOutputPort> openMidiOutput (const juce::String& identifier);

    /** Every message sent on ports of that name, in the order sent, as raw bytes. */
    std::vector<std::vector<juce::uint8>> getSentMidi (const juce::String& portName) const;
    /** How many times ports of that name were opened. */
    int getNumMidiOpenings (const juce::String& portName) const;

    /** The control folder named by the environment variable, or an empty File. */
    static juce::File getControlFolder();

    /** A line of "midi.log": the bytes in upper-case hex, separated by blanks. */
    static juce::String toHexLine (const juce::uint8* data, int numBytes);

private:
    friend class SimulatedAsioDevice;
    friend class SimulatedMidiOutputPort;

    struct DriverState
    {
        bool installed = false;
        bool connected = true;
        DriverOptions options;
        std::vector<juce::String> openResults;
        int numOpenings = 0;
        std::shared_ptr<SimulatedOutputRecorder> lastRecording;
    };

    struct MidiPort
    {
        juce::String name, identifier;
    };

    SimulatedDevicePlatform();

    bool isListedDriver (const juce::String& name) const;
    std::vector<MidiPort> getMidiPorts() const;

    // For the simulated devices and ports
    juce::String beginOpening (const juce::String& driverName);
    std::shared_ptr<SimulatedOutputRecorder> startRecording (const juce::String& driverName, double sampleRate,
                                                             int numChannels, int blockSize);
    void deviceCreated (SimulatedAsioDevice* device);
    void deviceDeleted (SimulatedAsioDevice* device);
    void midiMessageSent (const juce::String& portName, const juce::String& identifier, const juce::MidiMessage& message);

    juce::CriticalSection lock;
    std::map<juce::String, DriverState> driverStates;
    std::vector<juce::String> installedDrivers;
    std::vector<MidiPort> addedMidiPorts;
    std::vector<juce::String> refusingMidiPorts;
    std::map<juce::String, std::vector<std::vector<juce::uint8>>> sentMidi;
    std::map<juce::String, int> midiOpenings;
    juce::Array<SimulatedAsioDevice*> liveDevices;
    int numScans = 0;
    int nextMidiPortNumber = 1;
    bool manualClock = false;
    double recordingCapacitySeconds = 10.0;

    // A process-wide object: its members carry no leak detectors, which would
    // count objects still held when the process ends.
    JUCE_DECLARE_NON_COPYABLE (SimulatedDevicePlatform)
};
} // namespace platform
