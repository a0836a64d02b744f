/*
 * Implements the plugin editor. It builds the device, settings, MMC and transport-toggle controls
 * inside a decorative frame and keeps them in step with the processor. A 2-second timer polls the
 * device handler and swaps button images, tooltips and enabled states to match its state and MIDI
 * output. Clicks send MIDI Machine Control commands, ask for routing changes, or write the
 * processor's shared follow and reset values. The processor can post a message that marks the
 * editor inactive; layout and paint then hide the controls' backdrop and show the reason over
 * them. Construction tells the processor the editor opened; destruction undoes each step.
 */
#include "PalvexAudioProcessorEditor.h"

#include "editor/settings/LinveroMenu.h"
#include "editor/settings/MenuWindowBase.h"
#include "core/GlobalConfig.h"
#include "core/MmcCommands.h"
#include "core/PalvexAudioProcessor.h"

#include <LinveroBinaryData.h>

namespace
{
/** The processor, once the shared look and feel is installed: before any control is built. */
PalvexAudioProcessor& withSharedLookAndFeel (PalvexAudioProcessor& p)
{
    PalvexAudioProcessor::installSharedLookAndFeel();
    return p;
}

juce::Image embeddedImage (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Images keep their proportions and rescale with the button; an alpha threshold of 0 makes the
// whole button area clickable.
void setButtonImages (juce::ImageButton& button, const juce::Image& normal, const juce::Image& over, const juce::Image& down)
{
    const juce::Colour none (0x00000000);
    button.setImages (false, true, true, normal, 1.0f, none, over, 1.0f, none, down, 1.0f, none, 0.0f);
}

// Index i of this array and of the text keys belongs to mmcButtons[i]: the key labels it and the
// command is sent when it is clicked.
constexpr int mmcCommands[PalvexAudioProcessorEditor::numMmcButtons] = {
    mmcStart, mmcStop, mmcResetLoudness, mmcTime, mmcRefPlus, mmcRefMinus
};

const char* const mmcTextKeys[PalvexAudioProcessorEditor::numMmcButtons] = {
    "Start", "Stop", "Reset Loudness", "Time", "Ref +", "Ref -"
};

// Side of the dark square painted behind a hovered or pressed device or settings button.
constexpr int hoverSquareSize = 50;
constexpr int editorWidth = 220;
constexpr int editorHeight = 350;
} // namespace

//==============================================================================
PalvexAudioProcessorEditor::PalvexAudioProcessorEditor (PalvexAudioProcessor& p)
    : PalvexAudioProcessorEditor (p, getGlobalConfigFile())
{
}

// The base class receives the processor through withSharedLookAndFeel, so the shared look and feel
// is installed before the base and any member control is constructed.
PalvexAudioProcessorEditor::PalvexAudioProcessorEditor (PalvexAudioProcessor& p, const juce::File& settingsFileToUse)
    : juce::AudioProcessorEditor (withSharedLookAndFeel (p)),
      linveroProcessor (p),
      deviceButton ("VespinButton"),
      settingsButton ("SettingsButton")
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    linveroProcessor.editorOpened();

    frame = std::make_unique<FrameComponent>();

    settingsFile = settingsFileToUse;
    // Settings are read from the file before the menu, which is given the same file, is created.
    loadGlobalConfig (settingsFile);

    // These point into the processor and are used only after isProcessorAlive() has been checked.
    deviceHandler = &linveroProcessor.deviceHandler;
    dawFollowTransport = &linveroProcessor.dawFollowTransport;
    dawResetOnStop = &linveroProcessor.dawResetOnStop;
    routingEngaged = &linveroProcessor.routingEngaged;
    processorAttribute = routingEngaged;

    // A desktop-level tooltip window (no parent) that appears after 450 ms.
    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 450);
    tooltipWindow->setOpaque (false);
    tooltipWindow->setLookAndFeel (&getLookAndFeel());

    menuWindow = std::make_unique<MenuWindowBase> ("Settings", this);
    menu = std::make_unique<LinveroMenu> (linveroProcessor, settingsFile);
    menuWindow->setVisible (false);
    // Content is non-owned: the menu stays owned here and must be detached before it is destroyed.
    menuWindow->setContentNonOwned (menu.get(), false);

    addAndMakeVisible (*frame);

    addAndMakeVisible (deviceButton);
    deviceButton.addListener (this);
    // Also listens for mouse enter and exit on the button so that the editor can repaint its hover
    // square.
    deviceButton.addMouseListener (this, false);

    {
        using namespace LinveroBinaryData;
        setButtonImages (settingsButton,
                         embeddedImage (settings_normal_png, settings_normal_pngSize),
                         embeddedImage (settings_over_png, settings_over_pngSize),
                         embeddedImage (settings_down_png, settings_down_pngSize));
    }

    addAndMakeVisible (settingsButton);
    settingsButton.addListener (this);
    settingsButton.addMouseListener (this, false);

    for (int i = 0; i < numMmcButtons; ++i)
        mmcButtons[i].setTextKey (mmcTextKeys[i]);

    for (auto& button : mmcButtons)
    {
        addAndMakeVisible (button);
        button.addListener (this);
        // Disabled until a status update finds a MIDI output.
        button.setEnabled (false);
    }

    followDawToggle.setButtonText (juce::translate ("daw_follow"));
    followDawToggle.setTooltip (juce::translate ("tt_daw_follow"));
    // States are set without notification, so buttonClicked does not write the values straight
    // back.
    followDawToggle.setToggleState (dawFollowTransport->getValue(), juce::dontSendNotification);
    resetOnPlayToggle.setButtonText (juce::translate ("daw_reset"));
    resetOnPlayToggle.setTooltip (juce::translate ("tt_daw_reset"));
    resetOnPlayToggle.setToggleState (dawResetOnStop->getValue(), juce::dontSendNotification);

    for (auto& toggle : toggles)
    {
        addAndMakeVisible (toggle);
        toggle.addListener (this);
        toggle.setEnabled (false);
    }

    // Shows the device state at once; the timer then refreshes it every 2 seconds.
    updateDeviceStatus();
    startTimer (2000);
    setSize (editorWidth, editorHeight);

    // Fixed size: the VST3 wrapper answers checkSizeConstraint with it, and resized() restores it.
    setResizeLimits (editorWidth, editorHeight, editorWidth, editorHeight);

    // An editor opened after the processor rejected the host's sample rate shows the
    // reason at once, as if it had been open when the processor told it.
    if (! linveroProcessor.isActive())
    {
        const auto reason = linveroProcessor.getInactiveText();

        if (reason.isNotEmpty())
        {
            inactiveText = reason;
            active = false;
            // Relays out with active false, which sizes only the frame.
            resized();
        }
    }
}

PalvexAudioProcessorEditor::~PalvexAudioProcessorEditor()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    stopTimer();

    // The processor is told about the editor only if it is still alive.
    if (isProcessorAlive())
    {
        linveroProcessor.editorBeingDeleted (this);
        linveroProcessor.editorClosed();
    }

    // Nothing is left to show a failure in; it is kept for getGlobalConfigProblem(), and the
    // file holds what it held.
    saveGlobalConfig (settingsFile);

    removeChildComponent (frame.get());
    frame.reset();

    deviceButton.removeMouseListener (this);
    settingsButton.removeMouseListener (this);
    removeChildComponent (&deviceButton);
    removeChildComponent (&settingsButton);

    for (auto& button : mmcButtons)
        removeChildComponent (&button);

    // The window's content is detached before the menu it points to is deleted, and the menu goes
    // before its window.
    menuWindow->clearContentComponent();
    menu.reset();
    menuWindow.reset();
    // The tooltip window's look and feel is cleared before it is destroyed.
    tooltipWindow->setLookAndFeel (nullptr);
    tooltipWindow.reset();
}

//==============================================================================
void PalvexAudioProcessorEditor::setDeviceImages (const juce::Image& normal, const juce::Image& over, const juce::Image& down)
{
    setButtonImages (deviceButton, normal, over, down);
}

void PalvexAudioProcessorEditor::setMeasuring (bool measuring)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    startButton.setEnabled (! measuring);
    stopButton.setEnabled (measuring);
}

void PalvexAudioProcessorEditor::setFollowDependentEnabling (bool followOn)
{
    // The reset toggle works only while following is on; manual start and stop work only while it
    // is off. This overrides what setMeasuring set.
    resetOnPlayToggle.setEnabled (followOn);
    startButton.setEnabled (! followOn);
    stopButton.setEnabled (! followOn);
}

juce::String PalvexAudioProcessorEditor::getDeviceTooltip (int state, const juce::String& displayName)
{
    const char* firstKey = nullptr;
    const char* secondKey = nullptr;

    // Each known state maps to two translation keys that wrap the device name; any other state
    // gives an empty tooltip.
    switch (state)
    {
        case DeviceState::NoDevice:           firstKey = "tt_deviceDisconnected_1";        secondKey = "tt_deviceDisconnected_2"; break;
        case DeviceState::FormatNotSupported: firstKey = "tt_deviceInvalidChannelSetup_1"; secondKey = "tt_deviceInvalidChannelSetup_2"; break;
        case DeviceState::DeviceFound:        firstKey = "tt_deviceEnableRouting_1";       secondKey = "tt_deviceEnableRouting_2"; break;
        case DeviceState::Routing:            firstKey = "tt_deviceDisableRouting_1";      secondKey = "tt_deviceDisableRouting_2"; break;
        default:                              return {};
    }

    // The name goes through the lookup like a key, so a name without an entry stays as it is.
    const auto device = juce::translate (displayName.isEmpty() ? juce::String ("usbDevice") : displayName);
    // Trimmed so that spaces at the ends of the translated parts do not reach the tooltip. For
    // example, an empty name is looked up as "usbDevice".
    return (juce::translate (firstKey) + device + juce::translate (secondKey)).trim();
}

void PalvexAudioProcessorEditor::updateDeviceStatus()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    using namespace LinveroBinaryData;

    if (! isProcessorAlive())
        return;

    const auto state = deviceHandler->getState();
    // An unknown state leaves the images and tooltip as they were.
    bool presented = true;

    switch (state)
    {
        case DeviceState::NoDevice:
            deviceButton.setEnabled (false);
            setDeviceImages (embeddedImage (device_no_device_normal_png, device_no_device_normal_pngSize),
                             embeddedImage (device_no_device_over_png, device_no_device_over_pngSize),
                             embeddedImage (device_no_device_down_png, device_no_device_down_pngSize));
            break;

        case DeviceState::FormatNotSupported:
        {
            deviceButton.setEnabled (false);
            // The same picture is used for all three states, since the button is disabled.
            const auto image = embeddedImage (device_format_not_supported_png, device_format_not_supported_pngSize);
            setDeviceImages (image, image, image);
            break;
        }

        case DeviceState::DeviceFound:
            deviceButton.setEnabled (true);
            setDeviceImages (embeddedImage (device_routing_off_normal_png, device_routing_off_normal_pngSize),
                             embeddedImage (device_routing_off_over_png, device_routing_off_over_pngSize),
                             embeddedImage (device_routing_off_down_png, device_routing_off_down_pngSize));
            break;

        case DeviceState::Routing:
            deviceButton.setEnabled (true);
            setDeviceImages (embeddedImage (device_routing_on_normal_png, device_routing_on_normal_pngSize),
                             embeddedImage (device_routing_on_over_png, device_routing_on_over_pngSize),
                             embeddedImage (device_routing_on_down_png, device_routing_on_down_pngSize));
            break;

        default:
            presented = false;
            break;
    }

    if (presented)
        deviceButton.setTooltip (getDeviceTooltip (state, deviceHandler->getDisplayName()));

    // Without a MIDI output every transport control is disabled. With one, each poll sets them
    // again, and start, stop and reset follow the current follow value.
    if (! deviceHandler->hasMidiOutput())
    {
        for (auto& toggle : toggles)
            toggle.setEnabled (false);

        for (auto& button : mmcButtons)
            button.setEnabled (false);
    }
    else
    {
        followDawToggle.setEnabled (true);
        setFollowDependentEnabling (dawFollowTransport->getValue());
        resetLoudnessButton.setEnabled (true);
        timeButton.setEnabled (true);
        refPlusButton.setEnabled (true);
        refMinusButton.setEnabled (true);
    }

    repaint();
}

void PalvexAudioProcessorEditor::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD

    updateDeviceStatus();
}

//==============================================================================
void PalvexAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isProcessorAlive())
        return;

    // A linear search of the MMC buttons; a match sends that button's command and ends handling.
    for (int i = 0; i < numMmcButtons; ++i)
    {
        if (button == &mmcButtons[i])
        {
            deviceHandler->sendMidiMessage (juce::MidiMessage::midiMachineControlCommand (
                (juce::MidiMessage::MidiMachineControlCommand) mmcCommands[i]));
            return;
        }
    }

    if (button == &deviceButton)
    {
        const auto state = deviceHandler->getState();

        // While routing is requested, the busy picture and tooltip show at once. The next poll, at
        // most 2 seconds later, replaces them with the state the handler reports. The shared
        // routing flag is set to match each request.
        if (state == DeviceState::DeviceFound)
        {
            const auto busy = embeddedImage (LinveroBinaryData::device_busy_png, LinveroBinaryData::device_busy_pngSize);
            setDeviceImages (busy, busy, busy);
            deviceButton.repaint();
            deviceButton.setTooltip (juce::translate ("tt_deviceBusy"));
            repaint();
            deviceHandler->requestState (DeviceState::Routing);
            routingEngaged->setValue (true);
        }
        else if (state == DeviceState::Routing)
        {
            deviceHandler->requestState (DeviceState::DeviceFound);
            routingEngaged->setValue (false);
        }
    }
    else if (button == &settingsButton)
    {
        // Each click toggles the settings window, bringing it to the front when shown.
        if (menuWindow->isVisible())
        {
            menuWindow->setVisible (false);
        }
        else
        {
            menuWindow->setVisible (true);
            menuWindow->toFront (true);
        }
    }
    else if (button == &followDawToggle)
    {
        const auto followOn = followDawToggle.getToggleState();
        dawFollowTransport->setValue (followOn);
        setFollowDependentEnabling (followOn);
    }
    else if (button == &resetOnPlayToggle)
    {
        dawResetOnStop->setValue (resetOnPlayToggle.getToggleState());
    }
}

void PalvexAudioProcessorEditor::handleMessage (const juce::Message& message)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* inactiveMessage = dynamic_cast<const EditorInactiveMessage*> (&message))
    {
        inactiveText = inactiveMessage->text;
        active = ! inactiveMessage->inactive;
        resized();
    }
}

void PalvexAudioProcessorEditor::mouseEnter (const juce::MouseEvent& event)
{
    // The hover square is painted by the editor, not by the buttons, so their mouse changes must
    // repaint it.
    if (event.eventComponent == &deviceButton || event.eventComponent == &settingsButton)
        repaint();
}

void PalvexAudioProcessorEditor::mouseExit (const juce::MouseEvent& event)
{
    if (event.eventComponent == &deviceButton || event.eventComponent == &settingsButton)
        repaint();
}

//==============================================================================
void PalvexAudioProcessorEditor::paint (juce::Graphics& g)
{
    // An inactive editor paints no background of its own; the frame and the text overlay cover it.
    if (! active)
        return;

    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (juce::Colour (0xff000000));

    const juce::Colour bar (0xff353535);
    g.setGradientFill (juce::ColourGradient (bar.brighter (0.04f), 0.0f, 2.5f, bar, 0.0f, 16.5f, false));
    // A 50-pixel bar inset 19 pixels on each side, whose top is 87 pixels above the bottom, holds
    // the device and settings buttons.
    g.fillRect (19, h - 87, w - 38, 50);

    // The embedded line is loaded only when something is left to paint.
    if (! g.isClipEmpty())
    {
        const auto line = embeddedImage (LinveroBinaryData::bottom_line_png, LinveroBinaryData::bottom_line_pngSize);
        g.drawImageAt (line, (w - 62) / 2, h - 87 - line.getHeight());
    }

    g.setColour (juce::Colour (0xff141414));

    // The square is centred on the button horizontally. For example, a 41-pixel button at x = 31
    // gives a square from x = 27, in the bar's top 50 pixels.
    for (auto* button : std::initializer_list<juce::ImageButton*> { &deviceButton, &settingsButton })
        if (button->isMouseOver (false) || button->isMouseButtonDown())
            g.fillRect (button->getX() - (hoverSquareSize - button->getWidth()) / 2, h - 87, hoverSquareSize, hoverSquareSize);
}

void PalvexAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (active || inactiveText.isEmpty())
        return;

    // The text area is inset 30 pixels on each side and 15 at the bottom.
    const juce::Rectangle<int> area (30, 0, getWidth() - 60, getHeight() - 15);
    juce::GlyphArrangement text;
    // Fitted into up to 10 lines, squeezed horizontally to no less than 80%.
    text.addFittedText (juce::Font ("Verdana", "Regular", 18.0f), inactiveText,
                        (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                        juce::Justification::centred, 10, 0.8f);

    // The controls behind the text are dimmed so that the text is read first; being
    // painted over the children, the layer takes no clicks from them.
    const auto behind = text.getBoundingBox (0, -1, true).expanded (8.0f, 6.0f).getIntersection (area.toFloat());
    g.setColour (juce::Colour (0xd8000000));
    g.fillRoundedRectangle (behind, 4.0f);

    // A dark outline keeps the text readable where it crosses the controls.
    g.setColour (juce::Colour (0xff000000));

    // Drawing the text at the eight neighbouring one-pixel offsets builds the outline before the
    // white text goes on top.
    for (const auto& offset : { juce::Point<float> (-1, -1), juce::Point<float> (0, -1), juce::Point<float> (1, -1),
                                juce::Point<float> (-1, 0), juce::Point<float> (1, 0),
                                juce::Point<float> (-1, 1), juce::Point<float> (0, 1), juce::Point<float> (1, 1) })
        text.draw (g, juce::AffineTransform::translation (offset));

    g.setColour (juce::Colour (0xffffffff));
    text.draw (g);
}

void PalvexAudioProcessorEditor::resized()
{
    // Layout needs the frame, so calls made before it exists do nothing.
    if (frame == nullptr)
        return;

    // A host may set any size (JUCE's VST3 wrapper applies every onSize as it comes);
    // the constrainer puts the allowed one back, and that nested call lays out.
    if (auto* sizeLimits = getConstrainer())
    {
        const auto requested = getBounds();
        // If the constrainer changes the bounds, its own setBounds call lays out again, and this
        // outer call stops.
        sizeLimits->checkComponentBounds (this);

        if (getBounds() != requested)
            return;
    }

    const auto w = getWidth();
    const auto h = getHeight();

    frame->setBounds (0, 0, w, h);

    if (! active)
        return;

    // Seven rows share the height left after 120 pixels, with 2-pixel gaps. For example, 220×350
    // gives rows 182 wide and 32 high at y = 19, 53, 87, 121, 155 and 189, with the Ref row at
    // 223.
    const auto c = w - 38;
    const auto d = (h - 120) / 7;
    auto y = 19;

    for (auto* row : std::initializer_list<juce::Component*> { &followDawToggle, &resetOnPlayToggle, &startButton,
                                                               &stopButton, &resetLoudnessButton, &timeButton })
    {
        row->setBounds (19, y, c, d);
        y += d + 2;
    }

    // The Ref row is split into two halves of c / 2 − 1 with a 2-pixel gap. For example, 19 to 109
    // and 111 to 201 when c is 182.
    refPlusButton.setBounds (19, y, c / 2 - 1, d);
    refMinusButton.setBounds (c / 2 + 20, y, c / 2 - 1, d);

    // Two 41-pixel buttons sit 6 pixels inside the bottom bar, one near each side.
    deviceButton.setBounds (31, h - 81, 41, 41);
    settingsButton.setBounds (w - 72, h - 81, 41, 41);
}
