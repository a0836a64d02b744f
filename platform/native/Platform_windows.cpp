// Windows: COM, JUCE's ASIO device type and JUCE's MIDI outputs. Included by Platform.cpp.

#include <objbase.h>

namespace platform
{
namespace
{
thread_local int numComInitialisations = 0;

/** A MidiOutputPort over an open juce::MidiOutput. */
class JuceMidiOutputPort : public MidiOutputPort
{
public:
    // Takes ownership of the opened output; the port closes it when destroyed.
    explicit JuceMidiOutputPort (std::unique_ptr<juce::MidiOutput> outputToUse) : output (std::move (outputToUse)) {}

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        output->sendMessageNow (message);
    }

private:
    std::unique_ptr<juce::MidiOutput> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceMidiOutputPort)
};
} // namespace

void initialiseComForThisThread()
{
    ++numComInitialisations;
    // The count rises on every call, whatever CoInitialize returns, so it counts calls rather than
    // successful initialisations.
    CoInitialize (nullptr);
}

int getNumComInitialisationsOnThisThread() noexcept
{
    return numComInitialisations;
}

std::unique_ptr<juce::AudioIODeviceType> createAsioDeviceType()
{
    // JUCE returns a raw owning pointer here; wrapping it hands ownership to the caller.
    return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_ASIO());
}

juce::Array<juce::MidiDeviceInfo> getMidiOutputDevices()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MidiOutputPort> openMidiOutput (const juce::String& identifier)
{
    // An identifier that cannot be opened gives a null MidiOutput, and then an empty port pointer.
    if (auto output = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceMidiOutputPort> (std::move (output));

    return {};
}

juce::String getDisplayLanguage()
{
    // A static local asks the system once per process; later calls return the cached string.
    static const auto language = juce::SystemStats::getDisplayLanguage();
    return language;
}

juce::String getUserLanguage()
{
    static const auto language = juce::SystemStats::getUserLanguage();
    return language;
}
} // namespace platform
