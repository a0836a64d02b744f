#pragma once

#include "AudioDeviceHandler.h"
#include "BoolAttribute.h"
#include "ChannelMapSnapshot.h"
#include "Data.h"
#include "IntListAttribute.h"
#include "RefusableState.h"
#include "update/DelayedUpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

class NorlixLookAndFeel;

/** The processor's code for the host application. */
namespace HostCode
{
    enum
    {
        Other = 0,
        ProTools = 1,
        Pyramix = 3,
        Cubase = 4,
        Nuendo = 5,
        Wavelab = 6,
        Logic = 7,
        Samplitude = 9,
        Sequoia = 10,
        Reaper = 11,
        Live = 12,
        Adobe = 13,
        StudioOne = 14
    };

    /** The code for one of JUCE's host types. */
    int fromJuceHostType (juce::PluginHostType::HostType type) noexcept;
}

/** Tells the editor whether the processor is inactive, and why. */
class EditorInactiveMessage : public juce::Message
{
public:
    EditorInactiveMessage (bool isInactive, const juce::String& reason) : inactive (isInactive), text (reason) {}

    const bool inactive;
    const juce::String text;
};

/** One-shot timer that starts the device link's thread. Message thread. */
class DelayedThreadStarter : public juce::Timer
{
public:
    explicit DelayedThreadStarter (AudioDeviceHandler& handlerToStart) : handler (&handlerToStart) {}
    ~DelayedThreadStarter() override { stopTimer(); }

    void timerCallback() override;

private:
    AudioDeviceHandler* handler;

    JUCE_DECLARE_NON_COPYABLE (DelayedThreadStarter)
};

/**
    The audio processor of one plug-in instance.

    Accepts the host's sample rate and input layout or stays inactive; hands
    every block to its device link in the order of "ChannelMapping" and passes
    the audio back unchanged; follows the host's transport with MMC commands;
    keeps its settings as attributes saved in the state chunk.

    Threads: construction and destruction on the message thread (hosts build
    and delete plug-in instances there, as JUCE's VST2 and VST3 wrappers do; on
    Linux the wrappers delete them from the host's thread holding the message-manager
    lock, which is allowed); prepareToPlay and the state calls on the host's thread;
    processBlock on the audio thread; createEditor, the timers and change callbacks
    on the message thread (createEditor, like the editor, also under that lock).
*/
class PalvexAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeListener,
                             public juce::MidiInputCallback,
                             public Data,
                             public juce::Timer,
                             public RefusableState
{
public:
    PalvexAudioProcessor();
    ~PalvexAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** setStateInformation that reports whether the chunk was taken (readStateChunk). */
    bool loadState (const void* data, int sizeInBytes) override;

    /** Checks the host's input layout and chooses the channel mode. */
    virtual bool checkChannelLayout();
    /** The total number of input channels. */
    virtual int getInputChannelCount();

    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void attributeChanged (const AttributeChange& change) override;
    void timerCallback() override;

    //==============================================================================
    /** The channel-name indices of the current channel mode's positions. Message thread. */
    std::vector<int> getChannelLayout() const;
    /** The position of a channel-name index in the layout, or 0. */
    juce::uint64 getChannelLayoutIndex (int channelNameIndex) const;
    std::wstring getChannelShortName (int index) const;
    std::wstring getChannelLongName (int index) const;
    /** Chooses the channel mode from a user's channel count and makes the processor active. */
    void setChannelMode (int channelCount);

    /** Activates or deactivates processing, reporting it to an open editor. */
    void setActive (bool shouldBeActive, const juce::String& text);

    //==============================================================================
    bool isActive() const noexcept { return active; }
    /** Why the processor is inactive; empty while active. Any thread. */
    juce::String getInactiveText() const;
    int getChannelMode() const noexcept { return channelMode; }
    juce::int64 getDeviceChannelCount() const noexcept { return deviceChannelCount; }
    juce::int64 getCheckedInputCount() const noexcept { return inputCount; }
    int getAcceptedSampleRate() const noexcept { return sampleRate; }
    int getHostCode() const noexcept { return hostCode; }
    bool isDeviceMeasuring() const noexcept { return deviceMeasuring; }
    bool isRoutingRestorePending() const noexcept { return pendingRoutingRestore; }

    /** Called by the editor when it is built and destroyed (message thread, or under its lock). */
    void editorOpened() noexcept
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        ++numOpenEditors;
    }

    void editorClosed() noexcept
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
        --numOpenEditors;
    }

    /** Makes the look and feel shared by all processors the desktop's default, once, while
        a processor lives; the editor calls it before building its controls (message thread,
        or under its lock). */
    static void installSharedLookAndFeel();
    /** The look and feel shared by all processors of the process, or nullptr before it is installed. */
    static NorlixLookAndFeel* getSharedLookAndFeel() noexcept;
    /** The number of living processors. */
    static int getNumLookAndFeelUsers() noexcept;

    /** The text for a rejected sample rate, in English or (for "de") German. */
    static juce::String getRateRejectionText (double rate, const juce::String& userLanguage);

private:
    class MessageThreadRelay;

    void followHostTransport();
    void onHostStart();
    void onHostStop();
    void publishChannelMapping();

    int hostCode = HostCode::Other;
    juce::CriticalSection editorLock;
    std::atomic<bool> active { false };
    juce::String inactiveText;
    juce::CriticalSection inactiveTextLock; // written by prepareToPlay, read by the editor
    bool allowMoreInputs = false;
    juce::int64 inputCount = 0;
    juce::int64 deviceChannelCount = 0;
    std::atomic<int> channelMode { 3 };
    int sampleRate = 0;

public:
    AudioDeviceHandler deviceHandler;

private:
    std::atomic<bool> deviceMeasuring { true };

public:
    IntListAttribute channelMapping;

private:
    DelayedUpdateChecker delayedUpdateChecker;
    DelayedThreadStarter delayedThreadStarter;

public:
    BoolAttribute dawFollowTransport;
    BoolAttribute dawResetOnStop;
    BoolAttribute routingEngaged;

private:
    std::atomic<bool> pendingRoutingRestore { false };
    bool lastHostPlaying = false;

    ChannelMapSnapshot channelMapForAudio;
    std::vector<float> silence;
    juce::MidiBuffer transportMessages;
    std::atomic<int> numOpenEditors { 0 };
    std::unique_ptr<MessageThreadRelay> relay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PalvexAudioProcessor)
};
