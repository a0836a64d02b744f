#pragma once

#include "FrameComponent.h"
#include "editor/components/MenuButton.h"
#include "StatusImageButton.h"
#include "core/Attribute.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Attribute;
class AudioDeviceHandler;
class BoolAttribute;
class LinveroMenu;
class MenuWindowBase;
class PalvexAudioProcessor;

/**
    The editor of one plug-in instance, a fixed 220 x 350: it is not resizable
    by the host, and a size set from outside is put back at once.

    Shows the device link's state on the device button (which switches routing
    on and off), sends the six MMC commands from its menu buttons, mirrors the
    two DAW-follow options in two toggles, and shows and hides the settings
    window. When the processor is inactive it shows the reason it was given.
    The global settings file is read when the editor is built and written when
    it is destroyed.

    Threads: everything runs on the message thread, including the processor's
    calls to updateDeviceStatus and the delivery of EditorInactiveMessage. JUCE's
    Linux VST3 wrapper builds and deletes the editor from the host's thread holding
    the message-manager lock, which is allowed.
*/
class PalvexAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::MessageListener,
                                   public juce::Button::Listener,
                                   public juce::Timer
{
public:
    /** Builds the editor for the processor; the settings file is the user's "globalconfig.xml". */
    explicit PalvexAudioProcessorEditor (PalvexAudioProcessor& processor);

    /** Builds the editor with the settings file at the given location. */
    PalvexAudioProcessorEditor (PalvexAudioProcessor& processor, const juce::File& settingsFileToUse);

    /** Writes the settings file and releases the children. */
    ~PalvexAudioProcessorEditor() override;

    /** Shows the device link's current state on the device button and enables the
        toggles and MMC buttons by the MIDI output and "DawFollowTransport". */
    void updateDeviceStatus();

    /** Enables Stop while the meter measures and Start while it does not. */
    void setMeasuring (bool measuring);

    /** The device button's tooltip for a device state and display name (the
        translation of "usbDevice" when the name is empty); empty for states
        the button does not show. */
    static juce::String getDeviceTooltip (int state, const juce::String& displayName);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    /** Draws the inactive text in front of the frame and the controls, which it dims behind the text. */
    void paintOverChildren (juce::Graphics& g) override;
    /** Restores the fixed size when another one was set, else lays out the children. */
    void resized() override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;
    /** Takes an EditorInactiveMessage; other messages are ignored. */
    void handleMessage (const juce::Message& message) override;
    void timerCallback() override;

    //==============================================================================
    bool isActive() const noexcept { return active; }
    bool isInactive() const noexcept { return ! active; }
    const juce::String& getInactiveText() const noexcept { return inactiveText; }
    const juce::File& getSettingsFile() const noexcept { return settingsFile; }
    FrameComponent& getFrame() noexcept { return *frame; }
    juce::ImageButton& getDeviceButton() noexcept { return deviceButton; }
    juce::ImageButton& getSettingsButton() noexcept { return settingsButton; }
    juce::ToggleButton& getFollowDawToggle() noexcept { return followDawToggle; }
    juce::ToggleButton& getResetOnPlayToggle() noexcept { return resetOnPlayToggle; }
    /** The MMC buttons in the order Start, Stop, Reset Loudness, Time, Ref +, Ref -. */
    MenuButton& getMmcButton (int index) noexcept { return mmcButtons[index]; }
    MenuWindowBase& getMenuWindow() noexcept { return *menuWindow; }
    LinveroMenu& getMenu() noexcept { return *menu; }
    juce::TooltipWindow& getTooltipWindow() noexcept { return *tooltipWindow; }

    static constexpr int numMmcButtons = 6;

private:
    PalvexAudioProcessor& linveroProcessor;

    AudioDeviceHandler* deviceHandler = nullptr;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    bool active = true;
    juce::String inactiveText;
    std::unique_ptr<MenuWindowBase> menuWindow;
    std::unique_ptr<LinveroMenu> menu;
    std::unique_ptr<FrameComponent> frame;
    StatusImageButton deviceButton;
    juce::ImageButton settingsButton;
    juce::ToggleButton toggles[2];
    MenuButton mmcButtons[numMmcButtons];

    MenuButton& startButton = mmcButtons[0];
    MenuButton& stopButton = mmcButtons[1];
    juce::ToggleButton& followDawToggle = toggles[0];
    juce::ToggleButton& resetOnPlayToggle = toggles[1];
    MenuButton& resetLoudnessButton = mmcButtons[2];
    MenuButton& timeButton = mmcButtons[3];
    MenuButton& refPlusButton = mmcButtons[4];
    MenuButton& refMinusButton = mmcButtons[5];

    juce::File settingsFile;
    BoolAttribute* dawFollowTransport = nullptr;
    BoolAttribute* dawResetOnStop = nullptr;
    BoolAttribute* routingEngaged = nullptr;

    // Goes null when the processor is destroyed while the editor is still open (a host
    // that deletes the editor last); from then on the editor leaves the processor alone.
    juce::WeakReference<Attribute> processorAttribute;

    bool isProcessorAlive() const noexcept { return processorAttribute != nullptr; }
    void setDeviceImages (const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    void setFollowDependentEnabling (bool followOn);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PalvexAudioProcessorEditor)
};
