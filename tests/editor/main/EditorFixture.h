#pragma once

#include "editor/EditorTestSupport.h"
#include "core/GlobalConfig.h"
#include "core/PalvexAudioProcessor.h"
#include "editor/main/PalvexAudioProcessorEditor.h"
#include "platform/simulation/SimulatedDevicePlatform.h"
#include "support/TestHelpers.h"

#include <LinveroBinaryData.h>

namespace editor_testing
{
inline const juce::String usbDriver { "Norlix USB Audio ASIO Driver" };
inline const juce::String usbDisplayName { "Norlix USB Audio" };
inline const juce::String midiPort { "Norlix MIDI Out" };

inline juce::Image embedded (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

inline const char* stateName (int state)
{
    switch (state)
    {
        case DeviceState::NoDevice:           return "NoDevice";
        case DeviceState::DeviceFound:        return "DeviceFound";
        case DeviceState::Routing:            return "Routing";
        case DeviceState::FormatNotSupported: return "FormatNotSupported";
        default:                              return "other";
    }
}

/**
    A processor on the simulated device platform, with its editor. The device
    can be driven into each state, with or without the device's MIDI output;
    the settings file lives in a temporary folder.
*/
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedAutoUpdateCheck = autoUpdateCheckEnabled;
        simulation().reset();
        settingsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("LinveroEditorTest-" + juce::Uuid().toString());
        ASSERT_TRUE (settingsFolder.createDirectory().wasOk());
        settingsFile = getGlobalConfigFile (settingsFolder);
        processor = std::make_unique<PalvexAudioProcessor>();
        loadInterfaceTexts ("en-US");
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
        simulation().reset();
        settingsFolder.deleteRecursively();
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        autoUpdateCheckEnabled = savedAutoUpdateCheck;
    }

    static platform::SimulatedDevicePlatform& simulation() { return platform::SimulatedDevicePlatform::getInstance(); }

    AudioDeviceHandler& handler() { return processor->deviceHandler; }

    /** Builds the editor with the settings file in the temporary folder (not the processor's active editor). */
    PalvexAudioProcessorEditor& openEditor()
    {
        closeEditor();
        editor.reset (new PalvexAudioProcessorEditor (*processor, settingsFile));
        return *editor;
    }

    /** Builds the editor as the host does, as the processor's active editor (default settings location). */
    PalvexAudioProcessorEditor& openActiveEditor()
    {
        closeEditor();
        editor.reset (dynamic_cast<PalvexAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        return *editor;
    }

    void closeEditor()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());

        editor.reset();
    }

    /** Starts a fresh processor (and drops the editor and the simulated devices). */
    void restart()
    {
        closeEditor();
        processor.reset();
        simulation().reset();
        processor = std::make_unique<PalvexAudioProcessor>();
        loadInterfaceTexts ("en-US");
    }

    /** Prepares the processor for stereo at 48 kHz, the format the device takes. */
    void prepareStereo()
    {
        processor->setPlayConfigDetails (2, 2, 48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        ASSERT_TRUE (processor->isActive());
    }

    bool waitForState (int state, int timeoutMs = 5000)
    {
        return testing_support::pumpMessagesUntil ([&] { return handler().getState() == state; }, timeoutMs);
    }

    /** Drives the device link into the state, with or without the device's MIDI output. */
    void driveTo (int state, bool withMidiOutput)
    {
        prepareStereo();

        if (withMidiOutput)
            simulation().addMidiOutput (midiPort);

        if (state == DeviceState::NoDevice && ! withMidiOutput)
            return;

        simulation().installDriver (usbDriver);
        handler().forceProbe();
        ASSERT_EQ (handler().getState(), DeviceState::DeviceFound);

        switch (state)
        {
            case DeviceState::NoDevice:
                // The device goes away; the opening for routing fails. The MIDI output stays open.
                simulation().uninstallDriver (usbDriver);
                handler().startThread();
                handler().requestState (DeviceState::Routing);
                break;

            case DeviceState::Routing:
                handler().startThread();
                handler().requestState (DeviceState::Routing);
                break;

            case DeviceState::FormatNotSupported:
                handler().startThread();
                handler().setFormat (4, 48000);
                break;

            default:
                break;
        }

        ASSERT_TRUE (waitForState (state)) << "state " << handler().getState();
        ASSERT_EQ (hasMidiOutput(), withMidiOutput);
    }

    bool hasMidiOutput()
    {
        const juce::ScopedLock sl (handler().deviceLock);
        return handler().midiOutput != nullptr;
    }

    std::vector<std::vector<juce::uint8>> sentMidi() const { return simulation().getSentMidi (midiPort); }

    bool savedAutoUpdateCheck = true;
    juce::File settingsFolder, settingsFile;
    std::unique_ptr<PalvexAudioProcessor> processor;
    std::unique_ptr<PalvexAudioProcessorEditor> editor;
};
} // namespace editor_testing
