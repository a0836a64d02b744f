/*
 * Links the plug-in to the metering device through one thread that sleeps until notified, reads
 * the packed state and request in one load, and then closes, opens, reopens or probes the device.
 * Probes look for the ASIO driver, try it and close it again. Openings for routing start it with
 * the host's format and register the audio callback, which drains the per-channel FIFO that
 * pushSamples fills. Work on the device manager is bracketed by posted messages that drop and
 * restore the handler as its change listener, and a shared token makes those messages do nothing
 * once destruction begins.
 */
#include "AudioDeviceHandler.h"

#include "platform/Platform.h"

namespace
{
// Puts the request in the high word and the state in the low one; going through uint32 keeps a
// negative int from filling the other word with sign bits. For example state 1 and request 2 pack
// to 0x0000000200000001.
juce::uint64 packStates (int state, int request) noexcept
{
    return ((juce::uint64) (juce::uint32) request << 32) | (juce::uint32) state;
}

constexpr juce::uint64 stateMask = 0xffffffffu;
} // namespace

const juce::String AudioDeviceHandler::asioDriverNames[2] = {
    "Norlix USB Audio ASIO Driver",
    "Norlix Dovra Vespin ASIO Driver"
};

// Matched as substrings of the platform's MIDI output device names, not as whole names.
const juce::String AudioDeviceHandler::midiOutputPortNames[5] = {
    "Norlix MIDI Out",
    "Dovra-Vespin",
    "XMOS USB Audio",
    "xCORE USB Audio",
    "KX9"
};

const juce::String AudioDeviceHandler::midiInputPortNames[5] = {
    "Norlix MIDI In",
    "Dovra-Vespin",
    "XMOS USB Audio",
    "xCORE USB Audio",
    "KX9"
};

//==============================================================================
/** Lets queued registration messages reach their handler only while it lives. */
struct AudioDeviceHandler::ListenerToken
{
    // Held across each message callback and while the destructor clears handler, so no callback
    // can use a handler that is being destroyed.
    juce::CriticalSection lock;
    // Null once destruction begins; queued messages then return without touching the device
    // manager.
    AudioDeviceHandler* handler = nullptr;
};

/** Adds or removes the handler as change listener of its device manager, on the message thread. */
class AudioDeviceHandler::RegisterCallbackMessage : public juce::MessageManager::MessageBase
{
public:
    // Sharing the token keeps it alive for every queued message, even after the handler is gone.
    RegisterCallbackMessage (juce::ChangeBroadcaster& broadcasterToChange, std::shared_ptr<ListenerToken> handlerToken, bool shouldAdd)
        : broadcaster (&broadcasterToChange), token (std::move (handlerToken)), add (shouldAdd)
    {
    }

    void messageCallback() override
    {
        const juce::ScopedLock sl (token->lock);

        if (token->handler == nullptr)
            return;

        if (add)
            broadcaster->addChangeListener (token->handler);
        else
            broadcaster->removeChangeListener (token->handler);
    }

private:
    // Points at the handler's own device manager, so it is dereferenced only after the token's
    // handler is seen to be non-null.
    juce::ChangeBroadcaster* const broadcaster;
    const std::shared_ptr<ListenerToken> token;
    const bool add;
};

//==============================================================================
juce::String AudioDeviceHandler::makeDisplayName (const juce::String& name)
{
    // Example: a name "X ASIO Driver" becomes "X"; a name without the phrase is only trimmed.
    return name.replace ("ASIO Driver", "").trim();
}

// No MIDI input is opened, so the owner is not kept.
AudioDeviceHandler::AudioDeviceHandler (juce::MidiInputCallback*)
    : juce::Thread ("USB Audio Device Handler"),
      listenerToken (std::make_shared<ListenerToken>()),
      states (packStates (DeviceState::NoDevice, DeviceState::NoDevice))
{
    // From here on, posted registration messages act on this handler.
    listenerToken->handler = this;
    deviceManager.addChangeListener (this);
}

// Order matters: the thread is stopped before the device and ports are released, and the token is
// cleared before the listener is removed, so a late registration message cannot add it back.
AudioDeviceHandler::~AudioDeviceHandler()
{
    // The owner stops the thread first; this only makes sure.
    stopThread (-1);

    {
        const juce::ScopedLock sl (listenerToken->lock);
        listenerToken->handler = nullptr;
    }

    deviceManager.removeChangeListener (this);
    // Closing with MIDI sync waits until no other thread holds deviceLock.
    closeDevice (true);

    {
        const juce::ScopedLock sl (fifoLock);
        fifo.clear();
    }

    midiInput.reset();

    // Taken so that no sendMidiBuffer or sendMidiMessage is using the port while it is released.
    const juce::ScopedLock sl (deviceLock);
    midiOutput.reset();
    midiOutputOpen = false;
}

//==============================================================================
void AudioDeviceHandler::setState (int newState) noexcept
{
    // Swaps in a new low word and keeps whatever request is in the high word; on failure
    // compare_exchange_weak reloads current, so a request stored meanwhile is not lost. Example:
    // request 2 with state 1, then setState (3), gives request 2 with state 3.
    auto current = states.load();

    while (! states.compare_exchange_weak (current, (current & ~stateMask) | (juce::uint32) newState))
    {
    }
}

void AudioDeviceHandler::setStates (int newState, int newRequest) noexcept
{
    // One store of both words, so no reader sees the new state with the old request.
    states = packStates (newState, newRequest);
}

// Retries while the low word still equals expected, so a concurrent change of the request alone
// does not make it fail; returns false as soon as another thread has changed the state.
bool AudioDeviceHandler::compareAndSetState (int expected, int newState) noexcept
{
    auto current = states.load();

    while ((int) (current & stateMask) == expected)
        if (states.compare_exchange_weak (current, (current & ~stateMask) | (juce::uint32) newState))
            return true;

    return false;
}

juce::String AudioDeviceHandler::getDisplayName() const
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    const juce::ScopedLock sl (nameLock);
    return displayName;
}

juce::String AudioDeviceHandler::getDriverName() const
{
    const juce::ScopedLock sl (nameLock);
    return driverName;
}

juce::String AudioDeviceHandler::getLastError() const
{
    const juce::SpinLock::ScopedLockType sl (errorLock);
    return lastError;
}

juce::int64 AudioDeviceHandler::getChannelCount() const { return getFormat().channels; }
int AudioDeviceHandler::getSampleRate() const { return getFormat().sampleRate; }

AudioDeviceHandler::Format AudioDeviceHandler::getFormat() const
{
    const juce::ScopedLock sl (deviceLock);
    // Both fields are read under deviceLock, so a concurrent setFormat is never seen half done.
    return { channelCount, sampleRate };
}

//==============================================================================
void AudioDeviceHandler::run()
{
    while (! threadShouldExit())
    {
        // Sleeps until notify is called, as requestState, setFormat, changeListenerCallback and
        // resumeRoutingIfFound do.
        wait (-1);

        // Checked again after waking so that a stop request does not start device work.
        if (threadShouldExit())
            break;

        // A single load, so the state and the request tested below belong together.
        const auto packed = states.load();
        const auto current = (int) (packed & stateMask);
        const auto request = (int) (packed >> 32);

        // The request word keeps DeviceFound, so a later wake with no open device takes the probe
        // branch below.
        if (current == DeviceState::Routing && request == DeviceState::DeviceFound)
        {
            closeDevice (false);

            // What was done, whatever has been requested since; a new request is handled next.
            setState (DeviceState::DeviceFound);
            sendChangeMessage();
        }
        else if (current == DeviceState::DeviceFound && request == DeviceState::Routing)
        {
            // A failed opening leaves no device to route to, so the state falls back to NoDevice
            // and the next wake probes again.
            if (! startRouting())
                setState (DeviceState::NoDevice);

            sendChangeMessage();
        }
        else if (current == DeviceState::Routing)
        {
            // The host prepared again: the device follows its format, and only a new one reopens it.
            if (getFormat() != openFormat)
                reopenForFormat();
        }
        else if (current == DeviceState::NoDevice || (current == DeviceState::DeviceFound && ! hasOpenDevice()))
        {
            probeDevice (false);
            // Restarts routing that reopenForFormat gave up for an unsupported format, once this
            // probe has found the device.
            resumeRoutingIfFound();
        }
    }

    // On exit the audio callback is removed before the device is closed, under the device-manager
    // lock as everywhere else.
    const juce::ScopedLock sl (deviceManagerLock);
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
}

bool AudioDeviceHandler::hasOpenDevice()
{
    const juce::ScopedLock sl (deviceManagerLock);
    return deviceManager.getCurrentAudioDevice() != nullptr;
}

// The message manager queues the message and delivers it on the message thread; add false removes
// the handler as the device manager's change listener, true adds it.
void AudioDeviceHandler::postRegisterMessage (bool add)
{
    (new RegisterCallbackMessage (deviceManager, listenerToken, add))->post();
}

//==============================================================================
void AudioDeviceHandler::probeDevice (bool force)
{
    // Listening stops before the device manager is touched, so the change messages it sends for
    // the probe's own closing and trying do not come back to this handler as a notify.
    postRegisterMessage (false);

    // A non-forced probe with an unsupported format does not search: it marks FormatNotSupported
    // once, still opens the MIDI output, and broadcasts only on that first change.
    if (! force && ! isFormatSupported())
    {
        if (getState() != DeviceState::FormatNotSupported)
        {
            setState (DeviceState::FormatNotSupported);

            if (midiEnabled)
                openMidiOutput();

            sendChangeMessage();
        }

        postRegisterMessage (true);
        return;
    }

    const auto current = getState();

    // A device already found or routing is not searched for again.
    if (current != DeviceState::DeviceFound && current != DeviceState::Routing)
    {
        // Only the device-link thread watches itself: a thread that has been stopped
        // would otherwise keep a forced probe on the message thread from ever searching.
        const juce::MessageManagerLock mml (juce::Thread::getCurrentThread() == this ? this : nullptr);

        // Not gained when the device-link thread has been asked to exit; the probe then ends
        // without searching.
        if (! mml.lockWasGained())
            return;

        if (searchAndTryDriver())
        {
            const auto now = getState();

            // The request word is cleared with the state, so an old request is not acted on for
            // the new device.
            if (now == DeviceState::NoDevice)
            {
                setStates (DeviceState::DeviceFound, DeviceState::NoRequest);
                sendChangeMessage();
            }
            else if (force)
            {
                if (! isFormatSupported())
                {
                    setState (DeviceState::FormatNotSupported);
                    sendChangeMessage();
                }
            }
            else if (now != DeviceState::DeviceFound)
            {
                setStates (DeviceState::DeviceFound, DeviceState::NoRequest);
                sendChangeMessage();
            }

            // The MIDI output is searched for again after each successful driver search.
            if (midiEnabled)
                openMidiOutput();
        }
        else
        {
            setState (DeviceState::NoDevice);
            // Cleared so that a device found later does not start routing by itself.
            resumeRouting = false;

            // Waits for any MIDI send under way on another thread before broadcasting.
            if (midiEnabled)
                syncDeviceLock();

            sendChangeMessage();
        }
    }

    postRegisterMessage (true);
}

bool AudioDeviceHandler::searchAndTryDriver()
{
    platform::initialiseComForThisThread();

    // Read before the device-manager lock is taken, since getFormat takes deviceLock and that lock
    // comes first in the lock order.
    const auto format = getFormat();
    const juce::ScopedLock sl (deviceManagerLock);

    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
    deviceManager.setCurrentAudioDeviceType (platform::asioDeviceTypeName, true);

    juce::String found;

    // The outer loop runs over the names, so each later name found overwrites an earlier one;
    // every ASIO type is rescanned once per name.
    for (auto& name : asioDriverNames)
    {
        for (auto* type : deviceManager.getAvailableDeviceTypes())
        {
            if (type->getTypeName() != platform::asioDeviceTypeName)
                continue;

            type->scanForDevices();

            if (type->getDeviceNames (false).contains (name))
                found = name;
        }
    }

    if (found.isNotEmpty())
    {
        // Opened with no inputs and two outputs just to see that the driver starts.
        const auto error = deviceManager.initialise (0, 2, nullptr, true, found, nullptr);

        if (error.isEmpty())
        {
            auto setup = deviceManager.getAudioDeviceSetup();
            setup.sampleRate = format.sampleRate;

            // Only the driver counts for the probe; a refused setup is kept for diagnosis.
            if (const auto setupError = deviceManager.setAudioDeviceSetup (setup, true); setupError.isNotEmpty())
                keepError (setupError);
        }
        else
        {
            keepError (error);
        }

        // The probe only tries the driver.
        deviceManager.closeAudioDevice();

        const juce::ScopedLock nl (nameLock);

        // Names change only under nameLock; a driver that failed to start clears both of them.
        if (error.isEmpty())
        {
            driverName = found;
            displayName = makeDisplayName (found);
        }
        else
        {
            driverName = {};
            displayName = {};
        }

        return error.isEmpty();
    }

    // No driver found: only the driver name is cleared, and the display name stays.
    const juce::ScopedLock nl (nameLock);
    driverName = {};
    return false;
}

//==============================================================================
bool AudioDeviceHandler::startRouting()
{
    if (getState() != DeviceState::DeviceFound)
        return false;

    juce::String error;

    // The reason for a failed opening is kept for getLastError.
    if (! openForRouting (error))
    {
        keepError (error);
        return false;
    }

    // A device that stopped during the opening has already moved the state to NoDevice.
    return compareAndSetState (DeviceState::DeviceFound, DeviceState::Routing);
}

// Drops listening and closes whatever is open. If the stored format is supported, it opens the
// stored driver with as many outputs as the format has channels, at its sample rate. On success it
// adds the audio callback and records the format in openFormat.
bool AudioDeviceHandler::openForRouting (juce::String& error)
{
    platform::initialiseComForThisThread();
    postRegisterMessage (false);

    {
        const juce::ScopedLock sl (deviceManagerLock);
        deviceManager.closeAudioDevice();
    }

    error = {};
    bool opened = false;
    // Read once so that the MIDI decision below matches the format check used for the opening.
    const bool supported = isFormatSupported();

    if (! supported)
    {
        error = "Channel mode not supported";
    }
    else
    {
        // Format and driver name are read before the device-manager lock, keeping deviceLock ahead
        // of it in the lock order.
        const auto format = getFormat();
        const auto name = getDriverName();
        const juce::ScopedLock sl (deviceManagerLock);

        deviceManager.setCurrentAudioDeviceType (platform::asioDeviceTypeName, true);
        error = deviceManager.initialise (0, (int) format.channels, nullptr, true, name, nullptr);

        if (error.isEmpty())
        {
            auto setup = deviceManager.getAudioDeviceSetup();
            setup.sampleRate = format.sampleRate;
            error = deviceManager.setAudioDeviceSetup (setup, true);
        }

        if (error.isEmpty())
        {
            deviceManager.addAudioCallback (this);
            // run compares later host formats with this one to decide on a reopening.
            openFormat = format;
            opened = true;
        }
    }

    // The MIDI opening is part of an opening with a supported format only.
    if (midiEnabled && supported)
        openMidiOutput();

    postRegisterMessage (true);
    return opened;
}

void AudioDeviceHandler::reopenForFormat()
{
    // Set only around this closing, so audioDeviceStopped called from this thread keeps the
    // Routing state.
    reopening = true;
    closeDevice (false);
    reopening = false;

    // A device that stopped by itself meanwhile has ended routing.
    if (getState() != DeviceState::Routing)
        return;

    if (! isFormatSupported())
    {
        // The compare-and-set loses to a state another thread stored meanwhile; resumeRouting lets
        // a later probe request Routing again after setFormat moves the state to NoDevice.
        if (compareAndSetState (DeviceState::Routing, DeviceState::FormatNotSupported))
        {
            resumeRouting = true;
            sendChangeMessage();
        }

        return;
    }

    // The device's start empties the FIFO and sizes it to the new channel count.
    juce::String error;

    if (openForRouting (error))
        return;

    keepError (error);

    // A device that is still there did not take the format: routing starts again once the
    // host's format is taken, as after a format it never takes. One that went away ends
    // routing as an unplugged one does.
    const auto stillThere = isDeviceThere();

    if (compareAndSetState (DeviceState::Routing, stillThere ? DeviceState::FormatNotSupported : DeviceState::NoDevice))
    {
        resumeRouting = stillThere;
        sendChangeMessage();
    }
}

// Returns false without searching when the message-manager lock is not gained, as when the thread
// is asked to exit.
bool AudioDeviceHandler::isDeviceThere()
{
    postRegisterMessage (false);
    bool found = false;

    {
        const juce::MessageManagerLock mml (this);
        found = mml.lockWasGained() && searchAndTryDriver();
    }

    postRegisterMessage (true);
    return found;
}

void AudioDeviceHandler::resumeRoutingIfFound()
{
    // The flag is cleared only when the state is DeviceFound; otherwise it stays set for a later
    // probe.
    if (getState() != DeviceState::DeviceFound || ! resumeRouting.exchange (false))
        return;

    // As a request for Routing would, unless another request has come since the probe.
    auto expected = packStates (DeviceState::DeviceFound, DeviceState::NoRequest);

    // Fails if a request has been stored since the probe; on success the wake lands in run's
    // DeviceFound-to-Routing branch.
    if (states.compare_exchange_strong (expected, packStates (DeviceState::DeviceFound, DeviceState::Routing)))
        notify();
}

void AudioDeviceHandler::closeDevice (bool syncMidi)
{
    platform::initialiseComForThisThread();

    {
        const juce::ScopedLock sl (deviceManagerLock);
        deviceManager.removeAudioCallback (this);
        deviceManager.closeAudioDevice();
    }

    // Without syncMidi the close does not wait on deviceLock.
    if (midiEnabled && syncMidi)
        syncDeviceLock();
}

// Takes and at once releases deviceLock, so it returns only after every other thread holding it
// has let go.
void AudioDeviceHandler::syncDeviceLock()
{
    const juce::ScopedLock sl (deviceLock);
}

//==============================================================================
void AudioDeviceHandler::setFormat (juce::int64 channels, int newSampleRate)
{
    {
        const juce::ScopedLock sl (deviceLock);
        channelCount = channels;
        sampleRate = newSampleRate;

        // Leaving FormatNotSupported for NoDevice once the format fits lets the woken thread probe
        // again.
        if (isFormatSupported())
            compareAndSetState (DeviceState::FormatNotSupported, DeviceState::NoDevice);
    }

    // The thread is woken after deviceLock is released.
    notify();
}

bool AudioDeviceHandler::isFormatSupported() const
{
    const juce::ScopedLock sl (deviceLock);
    // Example: 6 channels at 48000 Hz passes; 4 channels, or 2 channels at 192000 Hz, fails.
    return (channelCount == 2 || channelCount == 6) && sampleRate >= 44100 && sampleRate <= 96000;
}

void AudioDeviceHandler::requestState (int newState)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! routingEnabled && newState == DeviceState::Routing)
        return;

    auto current = states.load();

    // Replaces only the high word, leaving the state that the thread or the device callbacks may
    // be changing.
    while (! states.compare_exchange_weak (current, (current & stateMask) | ((juce::uint64) (juce::uint32) newState << 32)))
    {
    }

    notify();
}

void AudioDeviceHandler::forceProbe()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::ScopedLock sl (deviceLock);
    probeDevice (true);
}

void AudioDeviceHandler::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (source == &deviceManager)
        notify();
}

//==============================================================================
void AudioDeviceHandler::openMidiOutput()
{
    // Searching begins only once no other thread holds the lock.
    syncDeviceLock();

    // A device name that contains any pattern opens that port; later matching devices replace it,
    // so the last match stays open.
    for (auto& device : platform::getMidiOutputDevices())
    {
        for (auto& pattern : midiOutputPortNames)
        {
            if (! device.name.contains (pattern))
                continue;

            const juce::ScopedLock sl (deviceLock);

            // The old port goes first: a port that takes one client at a time could not be opened again.
            midiOutput.reset();
            midiOutput = platform::openMidiOutput (device.identifier);
            // Mirrors the port for hasMidiOutput, and is false when the opening failed.
            midiOutputOpen = midiOutput != nullptr;
            break;
        }
    }
}

void AudioDeviceHandler::sendMidiBuffer (const juce::MidiBuffer& buffer)
{
    // The lock keeps the port from being replaced or released during the sends.
    const juce::ScopedLock sl (deviceLock);

    if (midiOutput != nullptr)
        for (const auto event : buffer)
            midiOutput->sendMessageNow (event.getMessage());
}

void AudioDeviceHandler::sendMidiMessage (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (deviceLock);

    if (midiOutput != nullptr)
        midiOutput->sendMessageNow (message);
}

//==============================================================================
void AudioDeviceHandler::pushSamples (const float* const* channels, int numChannels, int numSamples)
{
    // Blocks arriving while the device is not running are dropped, not queued.
    if (! deviceRunning.load() || ! routingEnabled)
        return;

    const juce::ScopedLock sl (fifoLock);
    fifo.write (channels, numChannels, numSamples);
}

void AudioDeviceHandler::pushAudio (const juce::AudioBuffer<float>& buffer)
{
    pushSamples (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void AudioDeviceHandler::audioDeviceIOCallbackWithContext (const float* const*, int,
                                                           float* const* outputs, int numOutputs, int numSamples,
                                                           const juce::AudioIODeviceCallbackContext&)
{
    if (! deviceRunning.load() || ! routingEnabled)
        return;

    const juce::ScopedLock sl (fifoLock);
    const auto ready = fifo.getNumReady();

    // A block whose output count differs from the FIFO's channel count, set at the device's start,
    // is left untouched.
    if (numOutputs < 0 || (juce::uint64) numOutputs != fifo.getNumChannels() || numSamples <= 0)
        return;

    // Example: 300 samples ready for a 512-sample block give 300 queued samples and 212 of silence
    // per channel.
    const auto amount = juce::jmin (ready, (juce::uint64) numSamples);

    for (int k = 0; k < numOutputs; ++k)
    {
        auto* ring = fifo.getRing ((juce::uint64) k);

        if (outputs[k] == nullptr)
        {
            // A missing output still consumes its ring, keeping every channel at the same read
            // position.
            ring->skip (amount);
            continue;
        }

        // What was queued, then silence: the same block as clearing it first, in one pass.
        const auto numRead = (int) ring->read (outputs[k], amount);
        juce::FloatVectorOperations::clear (outputs[k] + numRead, numSamples - numRead);
    }
}

void AudioDeviceHandler::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // The FIFO gets one ring per active output channel; a null device gives none.
    const auto numChannels = device != nullptr ? device->getActiveOutputChannels().countNumberOfSetBits() : 0;

    const juce::ScopedLock sl (fifoLock);
    fifo.reset();
    fifo.setNumChannels ((juce::uint64) numChannels);
    deviceRunning = true;
}

void AudioDeviceHandler::audioDeviceStopped()
{
    // A stop while the state is already NoDevice sends no change message.
    if (getState() == DeviceState::NoDevice)
        return;

    deviceRunning = false;

    // The thread's own closing for a reopening keeps Routing; a stop on any other thread ends
    // routing.
    if (reopening.load() && juce::Thread::getCurrentThread() == this)
        return;

    setState (DeviceState::NoDevice);
    sendChangeMessage();
}

void AudioDeviceHandler::audioDeviceError (const juce::String& message)
{
    keepError (message);
}

void AudioDeviceHandler::keepError (const juce::String& message)
{
    // A spin lock, held only for one string assignment or copy.
    const juce::SpinLock::ScopedLockType sl (errorLock);
    lastError = message;
}
