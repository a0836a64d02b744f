#pragma once

#include "DeviceState.h"
#include "../platform/MidiOutputPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

/**
    The per-instance link to the metering device: finds its driver and MIDI
    output, tracks the device state, opens the device for routing on request
    and feeds it from a per-channel sample FIFO.

    Threads: the processor's thread for construction, setFormat and
    destruction; the message thread for requests and forced probes; its own
    thread ("USB Audio Device Handler") for probes and opening; the host's
    audio thread for pushAudio and MIDI sends.
*/
class AudioDeviceHandler : public juce::Thread,
                           public juce::AudioIODeviceCallback,
                           public juce::ChangeListener,
                           public juce::ChangeBroadcaster
{
public:
    explicit AudioDeviceHandler (juce::MidiInputCallback* owner);
    ~AudioDeviceHandler() override;

    void run() override;

    /** Queues one block of samples for the device while it runs. Audio thread. */
    virtual void pushSamples (const float* const* channels, int numChannels, int numSamples);
    /** Queues the buffer's channels. Audio thread. */
    virtual void pushAudio (const juce::AudioBuffer<float>& buffer);

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String& message) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Stores the channel count and rate the device should take and wakes the thread. */
    void setFormat (juce::int64 channels, int newSampleRate);
    /** Asks the thread for a state (DeviceFound or Routing). Message thread. */
    void requestState (int newState);
    /** Probes for the device under deviceLock. Message thread. */
    void forceProbe();

    /** Sends every event of the buffer under deviceLock. */
    void sendMidiBuffer (const juce::MidiBuffer& buffer);
    /** Sends one message under deviceLock. */
    void sendMidiMessage (const juce::MidiMessage& message);

    juce::String getDisplayName() const { return displayName; }

    int getState() const noexcept { return (int) (states.load() & 0xffffffff); }
    int getRequestedState() const noexcept { return (int) (states.load() >> 32); }

    juce::int64 getChannelCount() const noexcept { return channelCount; }
    int getSampleRate() const noexcept { return sampleRate; }

    const bool routingEnabled = true;
    const bool midiEnabled = true;
    std::atomic<bool> deviceRunning { false };

    juce::CriticalSection deviceLock;
    std::unique_ptr<platform::MidiOutputPort> midiOutput;

private:
    void setState (int newState) noexcept;
    void setStates (int newState, int newRequest) noexcept;

    juce::int64 channelCount = 0;
    int sampleRate = 0;
    juce::String displayName;
    juce::MidiInputCallback* midiInputCallback;

    // current state in the low word, requested state in the high word
    std::atomic<juce::uint64> states;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceHandler)
};
