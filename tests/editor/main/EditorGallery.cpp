// Renders the plug-in's editor in each device state, after a click on the
// device button, and inactive (English and German, and over enabled controls),
// to PNG files for a reviewer to look at, with the device button of each state
// enlarged as the editor shows it. The device is the simulated one.
//
// Usage: LinveroEditorGallery [output-folder]   (default: ./lookandfeel-gallery)

#include "core/GlobalConfig.h"
#include "core/InterfaceTexts.h"
#include "core/PalvexAudioProcessor.h"
#include "editor/main/PalvexAudioProcessorEditor.h"
#include "platform/simulation/SimulatedDevicePlatform.h"
#include "support/GallerySupport.h"
#include "support/TestHelpers.h"

#include <iostream>


namespace
{
// Driver and MIDI port names handed to the simulated platform; the same names must be used to
// install, probe and send through them.
const juce::String usbDriver { "Norlix USB Audio ASIO Driver" };
const juce::String midiPort { "Norlix MIDI Out" };

// One picture to render. fileName is null for the enlarged button strip, whose renders are never
// written alone. sampleRate goes to prepareToPlay, and a rate the processor rejects gives the
// inactive editor.
struct Render
{
    const char* fileName;
    const char* caption;
    const char* language;
    int state;
    bool clickDeviceButton;
    double sampleRate;
};

// Builds a fresh processor for each picture so no state carries over. The simulation is reset
// before and after, and the editor lives in an inner scope so it is destroyed before the
// processor.
juce::Image renderOne (const Render& r, const juce::File& settingsFile)
{
    auto& simulation = platform::SimulatedDevicePlatform::getInstance();
    simulation.reset();

    auto processor = std::make_unique<PalvexAudioProcessor>();
    // Texts are loaded before the editor is built, since the editor takes its captions and
    // tooltips when it is constructed.
    loadInterfaceTexts (r.language);

    processor->setPlayConfigDetails (2, 2, r.sampleRate, 512);
    processor->prepareToPlay (r.sampleRate, 512);
    auto& handler = processor->deviceHandler;

    // NoDevice needs nothing installed. Every other state starts from a probe that finds the
    // installed driver and opens the MIDI port, which gives DeviceFound.
    if (r.state != DeviceState::NoDevice)
    {
        simulation.installDriver (usbDriver);
        simulation.addMidiOutput (midiPort);
        handler.forceProbe();

        // Routing and FormatNotSupported are reached by the device link's thread, so the thread is
        // started before the request. DeviceFound needs no thread.
        if (r.state == DeviceState::Routing)
        {
            handler.startThread();
            handler.requestState (DeviceState::Routing);
        }
        else if (r.state == DeviceState::FormatNotSupported)
        {
            handler.startThread();
            handler.setFormat (4, 48000);
        }

        // A state that is not reached is reported, but the picture is still rendered, so one stuck
        // state does not stop the gallery.
        if (! testing_support::pumpMessagesUntil ([&] { return handler.getState() == r.state; }))
            std::cerr << r.caption << ": the device did not reach its state" << std::endl;
    }

    juce::Image image;

    {
        PalvexAudioProcessorEditor editor (*processor, settingsFile);

        // The click comes before the snapshot, so the picture shows the busy image the button
        // takes at once, before any refresh.
        if (r.clickDeviceButton)
            editor.buttonClicked (&editor.getDeviceButton());

        image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        // The processor is told before the editor's destructor runs, as the fixture's closeEditor
        // also does.
        processor->editorBeingDeleted (&editor);
    }

    processor.reset();
    simulation.reset();
    return image;
}

int renderGallery (const juce::File& folder)
{
    // The editors read and write their settings file in a temporary folder.
    const auto settingsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("LinveroEditorGallery-" + juce::Uuid().toString());
    // One settings file serves every render; its folder is deleted at the end whether or not an
    // editor wrote to it.
    const auto settingsFile = getGlobalConfigFile (settingsFolder);

    const Render renders[] = {
        { "editor-no-device.png", "No device", "en-US", DeviceState::NoDevice, false, 48000.0 },
        { "editor-device-found.png", "Device found, routing off", "en-US", DeviceState::DeviceFound, false, 48000.0 },
        { "editor-busy.png", "Clicked: connecting", "en-US", DeviceState::DeviceFound, true, 48000.0 },
        { "editor-routing.png", "Routing", "en-US", DeviceState::Routing, false, 48000.0 },
        { "editor-format-not-supported.png", "Format not supported", "en-US", DeviceState::FormatNotSupported, false, 48000.0 },
        { "editor-inactive.png", "Inactive (22050 Hz)", "en-US", DeviceState::NoDevice, false, 22050.0 },
        { "editor-inactive-german.png", "Inactive, German", "de-DE", DeviceState::NoDevice, false, 32000.0 },
        { "editor-device-found-german.png", "Device found, German", "de-DE", DeviceState::DeviceFound, false, 48000.0 },
        { "editor-inactive-device-found.png", "Inactive, device found", "en-US", DeviceState::DeviceFound, false, 22050.0 },
    };

    // Four cells per row: nine renders give a 960-wide sheet with (9 + 3) / 4 = 3 rows, 1170 high.
    // A cell holds a 10-pixel margin, a 20-pixel caption and a 4-pixel gap above the editor, and
    // 10 + 24 + 350 = 384 fits within 390.
    constexpr int cellWidth = 240, cellHeight = 390;
    const auto numRenders = (int) std::size (renders);
    juce::Image sheet (juce::Image::ARGB, cellWidth * 4, cellHeight * ((numRenders + 3) / 4), true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff808080));

    auto failures = 0;

    for (int i = 0; i < numRenders; ++i)
    {
        const auto image = renderOne (renders[i], settingsFile);

        // A failed write is counted but the loop goes on, so every other picture is still
        // produced.
        if (! testing_support::writeGalleryImage (image, folder.getChildFile (renders[i].fileName)))
            ++failures;

        const auto x = (i % 4) * cellWidth + 10, y = (i / 4) * cellHeight + 10;
        g.setColour (juce::Colours::black);
        g.setFont (14.0f);
        g.drawText (renders[i].caption, x, y, cellWidth - 20, 20, juce::Justification::centredLeft);
        g.drawImageAt (image, x, y + 24);
    }

    if (! testing_support::writeGalleryImage (sheet, folder.getChildFile ("editor.png")))
        ++failures;

    // The device button of each state, four times enlarged, over the editor's background.
    const Render buttonStates[] = {
        { nullptr, "No device", "en-US", DeviceState::NoDevice, false, 48000.0 },
        { nullptr, "Format not supported", "en-US", DeviceState::FormatNotSupported, false, 48000.0 },
        { nullptr, "Routing off", "en-US", DeviceState::DeviceFound, false, 48000.0 },
        { nullptr, "Connecting", "en-US", DeviceState::DeviceFound, true, 48000.0 },
        { nullptr, "Routing", "en-US", DeviceState::Routing, false, 48000.0 },
    };

    // buttonArea is the device button's 41 x 41 bounds at (31, 269) widened by 8 pixels on each
    // side, giving 57 square. Enlarged four times it is 228 pixels, and 20 of margin makes a
    // 248-wide cell, so five states give a 1240 x 272 strip.
    constexpr int zoom = 4, buttonCell = 57 * zoom + 20;
    const juce::Rectangle<int> buttonArea (23, 261, 57, 57);
    juce::Image buttons (juce::Image::ARGB, buttonCell * (int) std::size (buttonStates), buttonCell + 24, true);
    juce::Graphics bg (buttons);
    bg.fillAll (juce::Colour (0xff808080));

    for (int i = 0; i < (int) std::size (buttonStates); ++i)
    {
        // Each state renders a whole editor and keeps only the button's area of it.
        const auto image = renderOne (buttonStates[i], settingsFile).getClippedImage (buttonArea);
        const auto x = i * buttonCell + 10;
        bg.setColour (juce::Colours::black);
        bg.setFont (14.0f);
        bg.drawText (buttonStates[i].caption, x, 4, buttonCell - 20, 20, juce::Justification::centredLeft);
        // Low resampling quality keeps each source pixel a sharp 4 x 4 block instead of blurring
        // the enlargement.
        bg.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        bg.drawImage (image, x, 24, image.getWidth() * zoom, image.getHeight() * zoom, 0, 0, image.getWidth(), image.getHeight());
    }

    if (! testing_support::writeGalleryImage (buttons, folder.getChildFile ("editor-device-button-states.png")))
        ++failures;

    // loadInterfaceTexts left the last language's mappings installed globally; clearing them
    // leaves no translation behind.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    settingsFolder.deleteRecursively();
    return failures;
}
} // namespace

int main (int argc, char** argv)
{
    return testing_support::runGallery (argc, argv, renderGallery);
}
