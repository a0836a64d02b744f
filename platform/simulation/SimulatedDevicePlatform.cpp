/*
 * Keeps the process-wide state of the simulated drivers and MIDI ports behind one lock: a state
 * record per driver name, the installed drivers in install order, the added ports and the devices
 * now alive. Test-side calls change this state and pass their effects on to live devices
 * (disconnect, reportError, playBlocks); device-side calls (beginOpening, startRecording,
 * deviceCreated, deviceDeleted, midiMessageSent) read it and record into it. The control folder's
 * files are read again at every lookup, so an edit from outside the process takes effect without
 * any call.
 */
#include "SimulatedDevicePlatform.h"

#include "SimulatedAsioDevice.h"
#include "SimulatedMidiOutputPort.h"
#include "platform/SmallFile.h"

#include <algorithm>

namespace platform
{
namespace
{
// A missing, oversized, unreadable or non-UTF-8 file gives an empty list; lines are trimmed, blank
// ones dropped and duplicates kept, which is left to the callers.
std::vector<juce::String> readNames (const juce::File& file)
{
    std::vector<juce::String> names;

    // A name list is a few lines; anything larger, not a regular file or not UTF-8 is ignored.
    constexpr size_t maxBytes = 64 * 1024;

    juce::MemoryBlock bytes;

    if (readSmallFile (file, maxBytes, bytes) != SmallFileRead::read)
        return names;

    // The bytes are checked before they are decoded, so a file with invalid UTF-8 gives no names
    // rather than a garbled one.
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
        return names;

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));

    for (auto& line : lines)
        if (auto name = line.trim(); name.isNotEmpty())
            names.push_back (name);

    return names;
}

bool contains (const std::vector<juce::String>& names, const juce::String& name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}

// The two prefixes keep the identifiers of file-listed ports apart from added ones;
// midiMessageSent counts any identifier with the file prefix as still listed.
const char* const filePortPrefix = "simulated-midi-file:";
const char* const addedPortPrefix = "simulated-midi-out:";
} // namespace

SimulatedDevicePlatform::SimulatedDevicePlatform() = default;

SimulatedDevicePlatform& SimulatedDevicePlatform::getInstance()
{
    // A function-local static is built on first use, and since C++11 that first construction is
    // thread-safe.
    static SimulatedDevicePlatform instance;
    return instance;
}

// liveDevices and nextMidiPortNumber survive a reset, so identifiers of ports added afterwards
// never repeat earlier ones.
void SimulatedDevicePlatform::reset()
{
    const juce::ScopedLock sl (lock);
    driverStates.clear();
    installedDrivers.clear();
    addedMidiPorts.clear();
    refusingMidiPorts.clear();
    sentMidi.clear();
    midiOpenings.clear();
    numScans = 0;
    manualClock = false;
    recordingCapacitySeconds = 10.0;
}

juce::File SimulatedDevicePlatform::getControlFolder()
{
    const auto path = juce::SystemStats::getEnvironmentVariable (environmentVariable, {}).trim();

    if (path.isEmpty())
        return {};

    // A relative path is resolved against the current working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String SimulatedDevicePlatform::toHexLine (const juce::uint8* data, int numBytes)
{
    juce::StringArray bytes;

    // Each byte becomes two upper-case hex digits: 12 becomes "c", is padded to "0c" and shown as
    // "0C".
    for (int i = 0; i < numBytes; ++i)
        bytes.add (juce::String::toHexString ((int) data[i]).paddedLeft ('0', 2).toUpperCase());

    return bytes.joinIntoString (" ");
}

//==============================================================================
void SimulatedDevicePlatform::installDriver (const juce::String& name, DriverOptions options)
{
    const juce::ScopedLock sl (lock);
    // operator[] creates the state if needed; installing again replaces the options but keeps the
    // opening count, the queued results and the last recording.
    auto& state = driverStates[name];
    state.installed = true;
    state.options = options;

    // installedDrivers keeps install order without duplicates, and scanDriverNames lists names in
    // that order.
    if (! contains (installedDrivers, name))
        installedDrivers.push_back (name);
}

void SimulatedDevicePlatform::installDriver (const juce::String& name)
{
    installDriver (name, DriverOptions());
}

void SimulatedDevicePlatform::uninstallDriver (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    // The driver's state stays, so its opening count and last recording can still be read after it
    // is uninstalled.
    driverStates[name].installed = false;
    installedDrivers.erase (std::remove (installedDrivers.begin(), installedDrivers.end(), name), installedDrivers.end());

    for (auto* device : liveDevices)
        if (device->getName() == name)
            device->disconnect();
}

void SimulatedDevicePlatform::setDeviceConnected (const juce::String& driverName, bool shouldBeConnected)
{
    const juce::ScopedLock sl (lock);
    // A driver never mentioned before gets a state here, with its connected flag set as given.
    driverStates[driverName].connected = shouldBeConnected;

    if (! shouldBeConnected)
        for (auto* device : liveDevices)
            if (device->getName() == driverName)
                device->disconnect();
}

void SimulatedDevicePlatform::queueOpenErrors (const juce::String& driverName, const juce::StringArray& results)
{
    const juce::ScopedLock sl (lock);
    // Results are appended, so queues from several calls are used up in the order they were
    // queued.
    auto& queue = driverStates[driverName].openResults;

    for (auto& result : results)
        queue.push_back (result);
}

void SimulatedDevicePlatform::reportDeviceError (const juce::String& driverName, const juce::String& message)
{
    const juce::ScopedLock sl (lock);

    for (auto* device : liveDevices)
        if (device->getName() == driverName)
            device->reportError (message);
}

bool SimulatedDevicePlatform::isListedDriver (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);

    // The control folder's file is read only for a driver that is not installed; device threads
    // call this every 250 ms.
    if (contains (installedDrivers, name))
        return true;

    if (auto folder = getControlFolder(); folder != juce::File())
        return contains (readNames (folder.getChildFile ("drivers")), name);

    return false;
}

juce::StringArray SimulatedDevicePlatform::scanDriverNames()
{
    const juce::ScopedLock sl (lock);
    ++numScans;

    juce::StringArray names;

    for (auto& name : installedDrivers)
        names.add (name);

    // A name from the file that is already installed or repeated appears once, after all the
    // installed ones.
    if (auto folder = getControlFolder(); folder != juce::File())
        for (auto& name : readNames (folder.getChildFile ("drivers")))
            names.addIfNotAlreadyThere (name);

    return names;
}

int SimulatedDevicePlatform::getNumScans() const
{
    const juce::ScopedLock sl (lock);
    return numScans;
}

int SimulatedDevicePlatform::getNumOpenings (const juce::String& driverName) const
{
    const juce::ScopedLock sl (lock);
    auto it = driverStates.find (driverName);
    return it != driverStates.end() ? it->second.numOpenings : 0;
}

int SimulatedDevicePlatform::getNumRunningDevices (const juce::String& driverName) const
{
    const juce::ScopedLock sl (lock);
    int count = 0;

    for (auto* device : liveDevices)
        if (device->getName() == driverName && device->isRunning())
            ++count;

    return count;
}

SimulatedDevicePlatform::DriverOptions SimulatedDevicePlatform::getDriverOptions (const juce::String& driverName) const
{
    const juce::ScopedLock sl (lock);
    auto it = driverStates.find (driverName);
    return it != driverStates.end() ? it->second.options : DriverOptions();
}

juce::String SimulatedDevicePlatform::beginOpening (const juce::String& driverName)
{
    const juce::ScopedLock sl (lock);
    auto& state = driverStates[driverName];
    // Counted before any check, so refused openings count too.
    ++state.numOpenings;

    // juce::CriticalSection is re-entrant, so isListedDriver can take the lock this method already
    // holds.
    if (! isListedDriver (driverName))
        return "The driver " + driverName + " is not installed";

    if (! state.connected)
        return "The device of " + driverName + " is not connected";

    // Queued results are used only once the driver is listed and connected; each opening takes the
    // front entry, and an empty entry lets it succeed.
    if (! state.openResults.empty())
    {
        auto result = state.openResults.front();
        state.openResults.erase (state.openResults.begin());
        return result;
    }

    return {};
}

std::shared_ptr<SimulatedOutputRecorder> SimulatedDevicePlatform::startRecording (const juce::String& driverName, double sampleRate,
                                                                                 int numChannels, int blockSize)
{
    const juce::ScopedLock sl (lock);

    juce::File wavFile;

    if (auto folder = getControlFolder(); folder != juce::File())
        wavFile = folder.getChildFile ("output.wav");

    auto& state = driverStates[driverName];
    state.lastRecording.reset();
    // The capacity is the recording time times the rate: 10 s at 48000 Hz gives 480000.
    state.lastRecording = std::make_shared<SimulatedOutputRecorder> (driverName, sampleRate, numChannels, blockSize,
                                                                     (juce::int64) (recordingCapacitySeconds * sampleRate),
                                                                     wavFile);
    return state.lastRecording;
}

void SimulatedDevicePlatform::deviceCreated (SimulatedAsioDevice* device)
{
    const juce::ScopedLock sl (lock);
    // Each device is in the list at most once.
    liveDevices.addIfNotAlreadyThere (device);
}

void SimulatedDevicePlatform::deviceDeleted (SimulatedAsioDevice* device)
{
    const juce::ScopedLock sl (lock);
    liveDevices.removeFirstMatchingValue (device);
}

//==============================================================================
void SimulatedDevicePlatform::setManualClock (bool shouldUseManualClock)
{
    const juce::ScopedLock sl (lock);
    manualClock = shouldUseManualClock;
}

bool SimulatedDevicePlatform::isManualClock() const
{
    const juce::ScopedLock sl (lock);
    return manualClock;
}

int SimulatedDevicePlatform::runBlocks (const juce::String& driverName, int numBlocks)
{
    // The lock is held while blocks play, so no device joins or leaves the list meanwhile;
    // playBlocks takes renderLock inside it, the same order open uses.
    const juce::ScopedLock sl (lock);
    int played = 0;

    for (auto* device : liveDevices)
        if (device->getName() == driverName && ! device->hasOwnClock())
            played += device->playBlocks (numBlocks);

    return played;
}

void SimulatedDevicePlatform::setRecordingCapacity (double seconds)
{
    const juce::ScopedLock sl (lock);
    // A negative capacity becomes 0.
    recordingCapacitySeconds = juce::jmax (0.0, seconds);
}

SimulatedRecording SimulatedDevicePlatform::getLastRecording (const juce::String& driverName) const
{
    // The recorder is fetched under the lock and read after the lock is released, so getContents
    // never runs under the platform's lock.
    std::shared_ptr<SimulatedOutputRecorder> recorder;

    {
        const juce::ScopedLock sl (lock);
        auto it = driverStates.find (driverName);

        if (it != driverStates.end())
            recorder = it->second.lastRecording;
    }

    if (recorder == nullptr)
        return {};

    return recorder->getContents();
}

//==============================================================================
void SimulatedDevicePlatform::addMidiOutput (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    // Identifiers are numbered from 1 and never reused: two ports added as "Synth" become
    // "simulated-midi-out:1" and "simulated-midi-out:2".
    addedMidiPorts.push_back ({ name, addedPortPrefix + juce::String (nextMidiPortNumber++) });
}

void SimulatedDevicePlatform::removeMidiOutput (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    // Every port of that name goes, whatever its identifier.
    addedMidiPorts.erase (std::remove_if (addedMidiPorts.begin(), addedMidiPorts.end(),
                                          [&name] (const MidiPort& port) { return port.name == name; }),
                          addedMidiPorts.end());
}

void SimulatedDevicePlatform::setMidiOutputRefusesOpen (const juce::String& name, bool shouldRefuse)
{
    const juce::ScopedLock sl (lock);
    // The name is removed first, so it is in the list at most once.
    refusingMidiPorts.erase (std::remove (refusingMidiPorts.begin(), refusingMidiPorts.end(), name), refusingMidiPorts.end());

    if (shouldRefuse)
        refusingMidiPorts.push_back (name);
}

std::vector<SimulatedDevicePlatform::MidiPort> SimulatedDevicePlatform::getMidiPorts() const
{
    // Takes no lock itself; both callers call it while holding the platform's lock.
    auto ports = addedMidiPorts;

    if (auto folder = getControlFolder(); folder != juce::File())
    {
        std::map<juce::String, int> occurrences;

        for (auto& name : readNames (folder.getChildFile ("midi-outputs")))
            ports.push_back ({ name, filePortPrefix + name + "#" + juce::String (++occurrences[name]) });
    }

    return ports;
}

juce::Array<juce::MidiDeviceInfo> SimulatedDevicePlatform::getMidiOutputDevices() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<juce::MidiDeviceInfo> devices;

    for (auto& port : getMidiPorts())
        devices.add ({ port.name, port.identifier });

    return devices;
}

std::unique_ptr<MidiOutputPort> SimulatedDevicePlatform::openMidiOutput (const juce::String& identifier)
{
    const juce::ScopedLock sl (lock);

    for (auto& port : getMidiPorts())
    {
        if (port.identifier != identifier)
            continue;

        // Openings are counted by port name, refused ones included.
        ++midiOpenings[port.name];

        if (contains (refusingMidiPorts, port.name))
            return {};

        return std::make_unique<SimulatedMidiOutputPort> (port.name, port.identifier);
    }

    // An identifier that is not listed gives nullptr without counting an opening.
    return {};
}

void SimulatedDevicePlatform::midiMessageSent (const juce::String& portName, const juce::String& identifier,
                                               const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (lock);

    // A file-listed port is never checked against the file again, while an added port must still
    // be in addedMidiPorts; messages from removed added ports are dropped.
    const bool stillListed = identifier.startsWith (filePortPrefix)
                          || std::any_of (addedMidiPorts.begin(), addedMidiPorts.end(),
                                          [&identifier] (const MidiPort& port) { return port.identifier == identifier; });

    if (! stillListed)
        return;

    const auto* data = message.getRawData();
    // Messages are grouped by port name, so ports sharing a name share one list.
    sentMidi[portName].emplace_back (data, data + message.getRawDataSize());

    if (auto folder = getControlFolder(); folder != juce::File())
        folder.getChildFile ("midi.log").appendText (toHexLine (data, message.getRawDataSize()) + "\n", false, false, "\n");
}

std::vector<std::vector<juce::uint8>> SimulatedDevicePlatform::getSentMidi (const juce::String& portName) const
{
    const juce::ScopedLock sl (lock);
    auto it = sentMidi.find (portName);
    // An unknown port name gives an empty list.
    return it != sentMidi.end() ? it->second : std::vector<std::vector<juce::uint8>>();
}

int SimulatedDevicePlatform::getNumMidiOpenings (const juce::String& portName) const
{
    const juce::ScopedLock sl (lock);
    auto it = midiOpenings.find (portName);
    return it != midiOpenings.end() ? it->second : 0;
}
} // namespace platform
