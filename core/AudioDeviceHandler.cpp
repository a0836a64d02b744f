#include "AudioDeviceHandler.h"

static juce::uint64 packStates (int state, int request) noexcept
{
    return ((juce::uint64) (juce::uint32) request << 32) | (juce::uint32) state;
}

AudioDeviceHandler::AudioDeviceHandler (juce::MidiInputCallback* owner)
    : juce::Thread ("USB Audio Device Handler"),
      midiInputCallback (owner),
      states (packStates (DeviceState::NoDevice, DeviceState::NoDevice))
{
}

AudioDeviceHandler::~AudioDeviceHandler()
{
    const juce::ScopedLock sl (deviceLock);
    midiOutput.reset();
}

void AudioDeviceHandler::setState (int newState) noexcept
{
    auto current = states.load();

    while (! states.compare_exchange_weak (current, (current & 0xffffffff00000000ull) | (juce::uint32) newState))
    {
    }
}

void AudioDeviceHandler::setStates (int newState, int newRequest) noexcept
{
    states = packStates (newState, newRequest);
}

void AudioDeviceHandler::run()
{
    while (! threadShouldExit())
    {
        wait (-1);
    }
}

void AudioDeviceHandler::pushSamples (const float* const*, int, int)
{
}

void AudioDeviceHandler::pushAudio (const juce::AudioBuffer<float>& buffer)
{
    pushSamples (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void AudioDeviceHandler::audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                                           const juce::AudioIODeviceCallbackContext&)
{
}

void AudioDeviceHandler::audioDeviceAboutToStart (juce::AudioIODevice*) {}
void AudioDeviceHandler::audioDeviceStopped() {}
void AudioDeviceHandler::audioDeviceError (const juce::String&) {}
void AudioDeviceHandler::changeListenerCallback (juce::ChangeBroadcaster*) {}

void AudioDeviceHandler::setFormat (juce::int64 channels, int newSampleRate)
{
    {
        const juce::ScopedLock sl (deviceLock);
        channelCount = channels;
        sampleRate = newSampleRate;
    }

    notify();
}

void AudioDeviceHandler::requestState (int newState)
{
    if (! routingEnabled && newState == DeviceState::Routing)
        return;

    auto current = states.load();

    while (! states.compare_exchange_weak (current, (current & 0xffffffffull) | ((juce::uint64) (juce::uint32) newState << 32)))
    {
    }

    notify();
}

void AudioDeviceHandler::forceProbe()
{
    const juce::ScopedLock sl (deviceLock);
}

void AudioDeviceHandler::sendMidiBuffer (const juce::MidiBuffer& buffer)
{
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
