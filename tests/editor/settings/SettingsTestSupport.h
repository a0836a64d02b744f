#pragma once

#include "core/Attribute.h"
#include "core/PalvexAudioProcessor.h"
#include "core/GlobalConfig.h"
#include "support/TestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace settings_testing
{
/** Records every notification that an attribute sends. */
class RecordingObserver : public AttributeObserver
{
public:
    explicit RecordingObserver (Attribute& attributeToWatch) : attribute (attributeToWatch) { attribute.addObserver (this); }
    ~RecordingObserver() override { attribute.removeObserver (this); }

    void attributeChanged (const AttributeChange& change) override { changes.push_back (change); }

    Attribute& attribute;
    std::vector<AttributeChange> changes;
};

/** A processor whose host gives it the input count (and so the channel layout) of a track. */
struct ProcessorWithInputs
{
    explicit ProcessorWithInputs (int numInputs)
    {
        // The settings window is built by an editor, which installs the shared look and
        // feel first; these tests build its parts without one.
        PalvexAudioProcessor::installSharedLookAndFeel();
        processor.setPlayConfigDetails (numInputs, numInputs, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    ~ProcessorWithInputs() { processor.releaseResources(); }

    PalvexAudioProcessor processor;
};

/** The mapping's current list. */
inline std::vector<int> entriesOf (IntListAttribute& mapping)
{
    return static_cast<std::vector<int>&> (mapping);
}

/** The settings file of parts built where no test clicks the automatic-check box: none, so
    nothing is ever written. */
inline const juce::File noSettingsFile;

/** A fresh folder standing in for the user's application-data folder, removed with all
    it holds; settingsFile lies below it where the editor would look. */
struct ScopedSettingsFolder
{
    ScopedSettingsFolder() = default;
    ~ScopedSettingsFolder() { folder.deleteRecursively(); }

    /** The flag in the settings file as written. */
    bool savedFlag() const
    {
        const auto root = juce::XmlDocument::parse (settingsFile);
        return root != nullptr && root->getChildByName ("AutoUpdateCheck") != nullptr
               && root->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled") == "1";
    }

    const juce::File folder { testing_support::makeUniqueTemporaryFolder ("LinveroSettingsFolder") };
    const juce::File settingsFile { getGlobalConfigFile (folder) };
};

/** Restores the process-wide automatic-update flag. */
struct ScopedAutoUpdateFlag
{
    ScopedAutoUpdateFlag() : saved (autoUpdateCheckEnabled) {}
    ~ScopedAutoUpdateFlag() { autoUpdateCheckEnabled = saved; }
    const bool saved;
};

/** Sends a press and release by the mouse to a component that lies on a desktop window. */
inline void clickAt (juce::Component& component, juce::Point<float> positionInComponent)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return;

    auto& top = peer->getComponent();
    const auto position = top.getLocalPoint (&component, positionInComponent);
    static juce::int64 time = juce::Time::currentTimeMillis();

    const auto send = [&] (juce::ModifierKeys modifiers)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 100);
    };

    send (juce::ModifierKeys());
    send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    send (juce::ModifierKeys());
}

/** Runs the message loop until no component is being animated. */
inline bool waitForAnimations()
{
    return testing_support::pumpMessagesUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000);
}
} // namespace settings_testing
