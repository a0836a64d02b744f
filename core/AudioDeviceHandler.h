#pragma once

#include "DeviceState.h"
#include "SampleFifo.h"
#include "platform/AsioDeviceManager.h"
#include "platform/MidiOutputPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>

/**
    The per-instance link to the metering device: finds the device's ASIO
    driver and MIDI output, keeps the device state that the editor shows,
    opens the device for routing on request, closes it again and feeds it
    from a per-channel sample FIFO.

    Its thread ("USB Audio Device Handler") sleeps until notified and then
    probes, opens or closes, and reopens the device while routing when the
    host's format has changed; the processor's timer runs a forced probe on
    the message thread. Every change of state it makes is broadcast (change
    message, delivered on the message thread).

    Threads:
    - construction and destruction: the processor's thread (the thread must be stopped first);
    - setFormat: the host's preparing thread;
    - requestState, forceProbe, getDisplayName, changeListenerCallback: message thread
      (getDisplayName also under the message-manager lock, for an editor being built);
    - run with its probes, openings, reopenings and closings: the device-link thread;
    - pushAudio and pushSamples: the host's audio thread;
    - the audio-device callbacks: the device's callback thread (audioDeviceAboutToStart
      and audioDeviceStopped: the thread that starts or stops the device);
    - sendMidiBuffer and sendMidiMessage: any thread, under deviceLock.

    Locks, in the order they may be taken: deviceLock (recursive), the message-manager
    lock, the device-manager lock (private), fifoLock. The state is atomic and taken by no lock.
*/
class AudioDeviceHandler : public juce::Thread,
                           public juce::AudioIODeviceCallback,
                           public juce::ChangeListener,
                           public juce::ChangeBroadcaster
{
public:
    /** The ASIO driver names searched for, in order; when both are installed, the last one is used. */
    static const juce::String asioDriverNames[2];
    /** A MIDI output port whose name contains one of these is the device's. */
    static const juce::String midiOutputPortNames[5];
    /** The device's MIDI input port patterns (no input is opened). */
    static const juce::String midiInputPortNames[5];

    /** The driver name as shown to the user: without "ASIO Driver", trimmed. */
    static juce::String makeDisplayName (const juce::String& driverName);

    /** Builds the link in state NoDevice; owner gets the device's MIDI input (none is opened). */
    explicit AudioDeviceHandler (juce::MidiInputCallback* owner);
    /** Closes the device and releases the ports, the FIFO and the device manager. */
    ~AudioDeviceHandler() override;

    /** The device-link thread: waits for notifications, then probes, opens or closes. */
    void run() override;

    /** Queues one block for the device while it runs; rings beyond the source's
        numChannels channels get silence. Audio thread. */
    virtual void pushSamples (const float* const* channels, int numChannels, int numSamples);
    /** Queues the buffer's channels for the device while it runs. Audio thread. */
    virtual void pushAudio (const juce::AudioBuffer<float>& buffer);

    /** Plays what the FIFO holds (silence for the rest) when the output count equals the FIFO's. */
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    /** Empties the FIFO and sizes it to the device's active outputs. */
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    /** Routing ended (switched off, or the device stopped): state NoDevice, change message.
        The thread's own closing for a reopening keeps the state. */
    void audioDeviceStopped() override;
    /** Keeps the device's error report. */
    void audioDeviceError (const juce::String& message) override;

    /** Wakes the thread when the device manager reports a change. Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    /** Stores the channel count and rate to route with and wakes the thread, which reopens
        the device at a new format while routing. */
    void setFormat (juce::int64 channels, int newSampleRate);
    /** True for 2 or 6 channels at 44100 to 96000 Hz. */
    bool isFormatSupported() const;
    /** Asks the thread for a state: Routing (from DeviceFound) or DeviceFound (from Routing). Message thread. */
    void requestState (int newState);
    /** Probes for the device under deviceLock. Message thread. */
    void forceProbe();

    /** Finds the device's MIDI output port by name and opens it (re)placing the current one. */
    void openMidiOutput();
    /** Sends every event of the buffer at once, under deviceLock. */
    void sendMidiBuffer (const juce::MidiBuffer& buffer);
    /** Sends one message at once, under deviceLock. */
    void sendMidiMessage (const juce::MidiMessage& message);
    /** Whether a MIDI output is open; a hint that may be tested without deviceLock. */
    bool hasMidiOutput() const noexcept { return midiOutputOpen.load(); }

    //==============================================================================
    int getState() const noexcept { return (int) (states.load() & 0xffffffffu); }
    int getRequestedState() const noexcept { return (int) (states.load() >> 32); }

    /** The driver name for the user; kept when the device goes away. */
    juce::String getDisplayName() const;
    /** The driver that the last probe found and opened, or empty. */
    juce::String getDriverName() const;
    /** The last error: what the device reported, or why an opening or a probe's setup failed. */
    juce::String getLastError() const;

    juce::int64 getChannelCount() const;
    int getSampleRate() const;
    bool isDeviceRunning() const noexcept { return deviceRunning.load(); }

    /** The device manager that holds the ASIO device. */
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }

    //==============================================================================
    const bool routingEnabled = true;
    const bool midiEnabled = true;

private:
    std::atomic<bool> deviceRunning { false };

public:
    /** Guards the format and the MIDI output; taken around every MIDI send. */
    juce::CriticalSection deviceLock;

private:
    struct Format
    {
        juce::int64 channels;
        int sampleRate;

        bool operator== (const Format& other) const noexcept { return channels == other.channels && sampleRate == other.sampleRate; }
        bool operator!= (const Format& other) const noexcept { return ! operator== (other); }
    };

    struct ListenerToken;
    class RegisterCallbackMessage;

    void probeDevice (bool force);
    bool searchAndTryDriver();
    bool startRouting();
    bool openForRouting (juce::String& error);
    void reopenForFormat();
    bool isDeviceThere();
    void resumeRoutingIfFound();
    void closeDevice (bool syncMidi);
    void syncDeviceLock();
    bool hasOpenDevice();
    Format getFormat() const;
    void postRegisterMessage (bool add);
    void keepError (const juce::String& message);

    void setState (int newState) noexcept;
    void setStates (int newState, int newRequest) noexcept;
    bool compareAndSetState (int expected, int newState) noexcept;

    juce::int64 channelCount = 0;
    int sampleRate = 0;
    // The format of the last opening for routing; the device-link thread only.
    Format openFormat { 0, 0 };
    // Set by the thread while it closes the device to reopen it.
    std::atomic<bool> reopening { false };
    // Routing was closed for an unsupported format; it starts again once the device is found with a supported one.
    std::atomic<bool> resumeRouting { false };
    juce::CriticalSection deviceManagerLock;
    platform::AsioDeviceManager deviceManager;
    juce::CriticalSection nameLock;
    juce::String driverName;
    juce::String displayName;

public:
    /** The device's MIDI output; use it only while holding deviceLock. */
    std::unique_ptr<platform::MidiOutputPort> midiOutput;

private:
    std::atomic<bool> midiOutputOpen { false };
    std::unique_ptr<juce::MidiInput> midiInput;
    std::shared_ptr<ListenerToken> listenerToken;
    juce::CriticalSection fifoLock;
    SampleFifo fifo;
    juce::SpinLock errorLock;
    juce::String lastError;

    // current state in the low word, requested state in the high word, so that both change in one store
    std::atomic<juce::uint64> states;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceHandler)
};
