#pragma once

#include "MidiOutputPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/**
    The system services that the device link needs and that exist only on
    Windows: COM, the ASIO device type and the MIDI outputs; and the user's
    language, which chooses the interface texts.

    On Windows these are the real services (through JUCE); elsewhere they are
    the simulated stand-ins of SimulatedDevicePlatform, and the language comes
    from the locale environment. Platform.cpp chooses between them; nothing else
    in the code tests the operating system.

    Threads: every function may be called on any thread.
*/
namespace platform
{
/** The name of the device type that reaches ASIO drivers. */
inline constexpr const char* asioDeviceTypeName = "ASIO";

/** Initialises COM (apartment-threaded) for the calling thread; only counts the call elsewhere. */
void initialiseComForThisThread();

/** How many times the calling thread has initialised COM. */
int getNumComInitialisationsOnThisThread() noexcept;

/** Creates the device type named "ASIO", or returns nullptr when the system has none. */
std::unique_ptr<juce::AudioIODeviceType> createAsioDeviceType();

/** The system's MIDI output ports (name and identifier), in the system's order. */
juce::Array<juce::MidiDeviceInfo> getMidiOutputDevices();

/** Opens a MIDI output port by its identifier; nullptr when that fails. */
std::unique_ptr<MidiOutputPort> openMidiOutput (const juce::String& identifier);

/** The user's display language as JUCE's SystemStats::getDisplayLanguage gives it on
    Windows ("de-DE", "en-US"; "en" when the system names none). Read once per process;
    the process's locale is never changed. */
juce::String getDisplayLanguage();

/** The user's language as JUCE's SystemStats::getUserLanguage gives it on Windows
    ("de"; "en" when the system names none). Read once per process, like the display language. */
juce::String getUserLanguage();
} // namespace platform
