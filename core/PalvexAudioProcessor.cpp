/*
 * Runs the plug-in processor. prepareToPlay accepts only 44.1, 48, 88.2 or 96 kHz and checks the
 * input layout, leaving the processor inactive with a reason otherwise. processBlock routes each
 * block through the published channel map to the device handler, in pieces. Play-head start and
 * stop transitions become MMC messages sent through the device handler, and incoming MMC start and
 * stop set the measuring flag. Editor updates from other threads go through a MessageThreadRelay,
 * and a look and feel shared by all processors is counted per instance, installed on demand and
 * deleted with the last one.
 */
#include "PalvexAudioProcessor.h"

#include "ChannelLayouts.h"
#include "InterfaceTexts.h"
#include "StateChunk.h"
#include "MmcCommands.h"
#include "editor/lookandfeel/NorlixLookAndFeel.h"
#include "editor/main/PalvexAudioProcessorEditor.h"
#include "platform/Platform.h"

namespace
{
// Shared by all processors of the process; touched only on the message thread (or under
// its lock), where hosts build and delete processors.
int lookAndFeelUsers = 0;
// Created lazily by installSharedLookAndFeel and deleted in the destructor once the count of
// living processors returns to zero.
NorlixLookAndFeel* sharedLookAndFeel = nullptr;

constexpr int maxMappedChannels = ChannelMapSnapshot::maxChannels;
// Length of the zero block that unmapped channels read; it also caps the samples handed to the
// device handler per push.
constexpr int silenceLength = 4096;

// Builds a sysex MMC message from a raw MmcCommand code by casting it to JUCE's command enum.
juce::MidiMessage makeMmc (int command)
{
    return juce::MidiMessage::midiMachineControlCommand ((juce::MidiMessage::MidiMachineControlCommand) command);
}
} // namespace

int HostCode::fromJuceHostType (juce::PluginHostType::HostType type) noexcept
{
    using T = juce::PluginHostType;

    struct Entry
    {
        T::HostType type;
        int code;
    };

    // Linear lookup where several JUCE host types collapse to one code, e.g. every Cubase version
    // maps to Cubase (4); any type not listed falls through to Other (0).
    static constexpr Entry table[] = {
        { T::AvidProTools, ProTools },
        { T::MergingPyramix, Pyramix },
        { T::SteinbergCubase4, Cubase }, { T::SteinbergCubase5, Cubase }, { T::SteinbergCubase5Bridged, Cubase },
        { T::SteinbergCubase6, Cubase }, { T::SteinbergCubase7, Cubase }, { T::SteinbergCubase8, Cubase },
        { T::SteinbergCubase8_5, Cubase }, { T::SteinbergCubase9, Cubase }, { T::SteinbergCubase9_5, Cubase },
        { T::SteinbergCubase10, Cubase }, { T::SteinbergCubase10_5, Cubase }, { T::SteinbergCubaseGeneric, Cubase },
        { T::SteinbergNuendo3, Nuendo }, { T::SteinbergNuendo4, Nuendo }, { T::SteinbergNuendo5, Nuendo },
        { T::SteinbergNuendoGeneric, Nuendo },
        { T::SteinbergWavelab5, Wavelab }, { T::SteinbergWavelab6, Wavelab }, { T::SteinbergWavelab7, Wavelab },
        { T::SteinbergWavelab8, Wavelab }, { T::SteinbergWavelabGeneric, Wavelab },
        { T::AppleLogic, Logic },
        { T::MagixSamplitude, Samplitude },
        { T::MagixSequoia, Sequoia },
        { T::Reaper, Reaper },
        { T::AbletonLive6, Live }, { T::AbletonLive7, Live }, { T::AbletonLive8, Live }, { T::AbletonLive9, Live },
        { T::AbletonLive10, Live }, { T::AbletonLive11, Live }, { T::AbletonLiveGeneric, Live },
        { T::AdobeAudition, Adobe }, { T::AdobePremierePro, Adobe },
        { T::StudioOne, StudioOne }
    };

    for (const auto& entry : table)
        if (entry.type == type)
            return entry.code;

    return Other;
}

//==============================================================================
/** Carries work from other threads to the message thread; messages still queued
    when the processor goes are dropped with this listener. */
class PalvexAudioProcessor::MessageThreadRelay : public juce::MessageListener
{
public:
    explicit MessageThreadRelay (PalvexAudioProcessor& p) : processor (p) {}

    struct MeasuringChanged : public juce::Message {};

    // Messages that arrive while no PalvexAudioProcessorEditor is active are discarded, not kept
    // for later.
    void handleMessage (const juce::Message& message) override
    {
        auto* editor = dynamic_cast<PalvexAudioProcessorEditor*> (processor.getActiveEditor());

        if (editor == nullptr)
            return;

        if (auto* inactive = dynamic_cast<const EditorInactiveMessage*> (&message))
        {
            editor->handleMessage (*inactive);
        }
        else if (dynamic_cast<const MeasuringChanged*> (&message) != nullptr)
        {
            // Reads the atomic flag at delivery time, so several queued MeasuringChanged messages
            // all show the latest state.
            editor->setMeasuring (processor.deviceMeasuring);
        }
    }

private:
    PalvexAudioProcessor& processor;
};

//==============================================================================
void DelayedThreadStarter::timerCallback()
{
    // Fires once, one second after construction, then stops itself so the thread is not started
    // again.
    handler->startThread();
    stopTimer();
}

//==============================================================================
PalvexAudioProcessor::PalvexAudioProcessor()
    : deviceHandler (this),
      delayedThreadStarter (deviceHandler),
      silence ((size_t) silenceLength, 0.0f),
      relay (std::make_unique<MessageThreadRelay> (*this))
{
    // deviceHandler is declared before delayedThreadStarter, so the starter binds to an already
    // built handler.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    transportMessages.ensureSize (64);

    // The look and feel is installed when first needed for drawing: making JUCE's desktop
    // here would cost every host scan a desktop-theme query (a child process on Linux).
    ++lookAndFeelUsers;

    // The default mapping is the identity for six channels; it is committed so a revert returns to
    // it, and published so processBlock has a map before any state is loaded.
    channelMapping.initialise (this, L"ChannelMapping", L"Input Routing");
    channelMapping.setValues ({ 0, 1, 2, 3, 4, 5 });
    channelMapping.commit();
    publishChannelMapping();

    dawFollowTransport.initialise (this, L"DawFollowTransport", L"Daw Follow Transport");
    dawResetOnStop.initialise (this, L"DawResetOnStop", L"Daw Reset On Stop");
    routingEngaged.initialise (this, L"VespinConnected", L"Vespin Connected");

    loadInterfaceTexts();

    hostCode = HostCode::fromJuceHostType (juce::PluginHostType().type);

    deviceHandler.addChangeListener (this);
    // The device thread starts after one second, and timerCallback probes the device every two
    // seconds.
    delayedThreadStarter.startTimer (1000);
    startTimer (2000);
}

PalvexAudioProcessor::~PalvexAudioProcessor()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // JUCE holds its own editor lock around createEditor, which takes ours: so ours is
    // not held here while JUCE's is taken, or the two locks would be taken in both orders.
    if (auto* editor = dynamic_cast<PalvexAudioProcessorEditor*> (getActiveEditor()))
        editorBeingDeleted (editor);

    // The probe timer stops first; stopThread(-1) then waits without a time limit for the device
    // thread to exit.
    stopTimer();
    deviceHandler.stopThread (-1);
    deviceHandler.removeChangeListener (this);

    // Only the last living processor removes the shared look and feel, clearing it from the
    // desktop before deleting it so the desktop keeps no dangling pointer.
    if (--lookAndFeelUsers == 0 && sharedLookAndFeel != nullptr)
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        delete sharedLookAndFeel;
        sharedLookAndFeel = nullptr;
    }
}

void PalvexAudioProcessor::installSharedLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (sharedLookAndFeel != nullptr || lookAndFeelUsers == 0)
        return;

    sharedLookAndFeel = new NorlixLookAndFeel();
    juce::Desktop::getInstance().setDefaultLookAndFeel (sharedLookAndFeel);
}

NorlixLookAndFeel* PalvexAudioProcessor::getSharedLookAndFeel() noexcept { return sharedLookAndFeel; }
int PalvexAudioProcessor::getNumLookAndFeelUsers() noexcept { return lookAndFeelUsers; }

//==============================================================================
const juce::String PalvexAudioProcessor::getName() const { return "Norlix Linvero"; }
double PalvexAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool PalvexAudioProcessor::acceptsMidi() const { return false; }
bool PalvexAudioProcessor::producesMidi() const { return false; }
bool PalvexAudioProcessor::hasEditor() const { return true; }
int PalvexAudioProcessor::getNumPrograms() { return 1; }
int PalvexAudioProcessor::getCurrentProgram() { return 0; }
void PalvexAudioProcessor::setCurrentProgram (int) {}
const juce::String PalvexAudioProcessor::getProgramName (int) { return {}; }
void PalvexAudioProcessor::changeProgramName (int, const juce::String&) {}
int PalvexAudioProcessor::getInputChannelCount() { return getTotalNumInputChannels(); }

//==============================================================================
juce::String PalvexAudioProcessor::getRateRejectionText (double rate, const juce::String& userLanguage)
{
    const juce::String kiloHertz (rate / 1000.0);

    // An exact match only, unlike the substring test in loadInterfaceTexts.
    if (userLanguage == "de")
        return "Die Samplerate " + kiloHertz + " kHz wird nicht unterst" + juce::String::fromUTF8 ("\xc3\xbc") + "tzt.";

    return "The samplerate " + kiloHertz + " kHz is not supported.";
}

void PalvexAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    lastHostPlaying = false;

    // Exact comparison, so a rate such as 44100.5 is rejected; any other rate leaves the processor
    // inactive with a localised reason.
    if (newSampleRate == 44100.0 || newSampleRate == 48000.0 || newSampleRate == 88200.0 || newSampleRate == 96000.0)
    {
        sampleRate = (int) newSampleRate;

        // A rejected layout leaves active as it was, yet the format is still passed to the device
        // handler.
        if (checkChannelLayout())
            setActive (true, {});

        deviceHandler.setFormat (deviceChannelCount, sampleRate);
        return;
    }

    setActive (false, getRateRejectionText (newSampleRate, platform::getUserLanguage()));
}

bool PalvexAudioProcessor::checkChannelLayout()
{
    inputCount = getInputChannelCount();

    // After setChannelMode, the host only needs at least deviceChannelCount inputs; e.g. 8 inputs
    // with a 6-channel device passes.
    if (allowMoreInputs)
        return (juce::uint64) inputCount >= (juce::uint64) deviceChannelCount;

    // Otherwise the device channel count follows the host's inputs, and only 1, 2 or 6 are
    // accepted; e.g. 4 inputs fails and keeps the previous channelMode.
    deviceChannelCount = getTotalNumInputChannels();

    switch (deviceChannelCount)
    {
        case 1: channelMode = ChannelMode::Mono; return true;
        case 2: channelMode = ChannelMode::Stereo; return true;
        case 6: channelMode = ChannelMode::Surround51; return true;
        default: return false;
    }
}

void PalvexAudioProcessor::setActive (bool shouldBeActive, const juce::String& text)
{
    const auto newText = shouldBeActive ? juce::String() : text;

    {
        const juce::ScopedLock sl (inactiveTextLock);
        inactiveText = newText;
    }

    // An open editor is told of every deactivation, whose reason may change, but of an activation
    // only when the state flips; with no editor open nothing is posted.
    if (numOpenEditors.load() > 0 && (! shouldBeActive || shouldBeActive != active.load()))
        relay->postMessage (new EditorInactiveMessage (! shouldBeActive, newText));

    active = shouldBeActive;
}

juce::String PalvexAudioProcessor::getInactiveText() const
{
    const juce::ScopedLock sl (inactiveTextLock);
    return inactiveText;
}

void PalvexAudioProcessor::releaseResources()
{
    lastHostPlaying = false;
    onHostStop();
}

//==============================================================================
void PalvexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    midiMessages.clear();

    if (! active.load())
        return;

    followHostTransport();

    // At most maxMappedChannels device channels are filled, even when the host buffer has more.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), maxMappedChannels);
    const auto numSamples = buffer.getNumSamples();
    auto* const* inputs = buffer.getArrayOfWritePointers();

    const float* mapped[maxMappedChannels] = {};
    float* chunk[maxMappedChannels] = {};

    // Unmapped device channels read the silence block, so long blocks go in pieces of its size.
    for (int start = 0; start < numSamples; start += silenceLength)
    {
        const auto length = juce::jmin (silenceLength, numSamples - start);
        channelMapForAudio.fillChannelPointers (inputs, buffer.getNumChannels(), silence.data(), mapped, numChannels);

        for (int k = 0; k < numChannels; ++k)
            chunk[k] = const_cast<float*> (mapped[k]) + (mapped[k] == silence.data() ? 0 : start);

        deviceHandler.pushAudio (juce::AudioBuffer<float> (chunk, numChannels, length));
    }
}

void PalvexAudioProcessor::followHostTransport()
{
    // Only transitions matter: with no play head or no position the previous state is kept and
    // nothing is sent.
    auto* head = getPlayHead();

    if (head == nullptr)
        return;

    const auto position = head->getPosition();

    if (! position.hasValue())
        return;

    const bool playing = position->getIsPlaying();

    if (! lastHostPlaying && playing)
    {
        lastHostPlaying = true;
        onHostStart();
    }
    else if (lastHostPlaying && ! playing)
    {
        lastHostPlaying = false;
        onHostStop();
    }
}

void PalvexAudioProcessor::onHostStart()
{
    if (! deviceHandler.hasMidiOutput() || ! dawFollowTransport.getValue())
        return;

    // Reuses the buffer the constructor sized, so these events need not grow it on the audio
    // thread.
    transportMessages.clear();

    // With reset-on-stop on, the reset is queued ahead of start at the same timestamp, so it is
    // sent first.
    if (dawResetOnStop.getValue())
        transportMessages.addEvent (makeMmc (mmcResetLoudness), 0);

    transportMessages.addEvent (makeMmc (mmcStart), 0);
    deviceHandler.sendMidiBuffer (transportMessages);
}

void PalvexAudioProcessor::onHostStop()
{
    if (! deviceHandler.hasMidiOutput() || ! dawFollowTransport.getValue())
        return;

    deviceHandler.sendMidiMessage (makeMmc (mmcStop));
}

//==============================================================================
juce::AudioProcessorEditor* PalvexAudioProcessor::createEditor()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const juce::ScopedLock sl (editorLock);
    auto* editor = new PalvexAudioProcessorEditor (*this);
    // Each editor creation restarts the five-second update-check timer.
    delayedUpdateChecker.startTimer (5000);
    return editor;
}

void PalvexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeStateChunk (*this, destData);
}

void PalvexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    loadState (data, sizeInBytes);
}

bool PalvexAudioProcessor::loadState (const void* data, int sizeInBytes)
{
    // A refused chunk returns before publishing, so the audio thread keeps the old map.
    if (! readStateChunk (*this, data, sizeInBytes))
        return false;

    publishChannelMapping();
    // Routing is not restored here; the next device change callback re-engages it if the saved
    // setting was on and the device is found with routing enabled.
    pendingRoutingRestore = routingEngaged.getValue();
    return true;
}

//==============================================================================
void PalvexAudioProcessor::publishChannelMapping()
{
    // The read lock keeps load or setValues from replacing the list while the snapshot copies it.
    const juce::ScopedReadLock sl (channelMapping.getLock());
    channelMapForAudio.publish (channelMapping);
}

void PalvexAudioProcessor::attributeChanged (const AttributeChange& change)
{
    if (change.attribute == &channelMapping)
        publishChannelMapping();
}

void PalvexAudioProcessor::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD

    deviceHandler.forceProbe();
}

void PalvexAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (source != &deviceHandler)
        return;

    // exchange clears the flag even when the device is not ready, so a pending restore is tried
    // only once.
    if (pendingRoutingRestore.exchange (false))
        if (deviceHandler.getState() == DeviceState::DeviceFound && deviceHandler.routingEnabled)
            deviceHandler.requestState (DeviceState::Routing);

    if (auto* editor = dynamic_cast<PalvexAudioProcessorEditor*> (getActiveEditor()))
        editor->updateDeviceStatus();
}

void PalvexAudioProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const auto* bytes = message.getRawData();

    // Accepts only sysex of the form F0 7F, any byte, 06, command, with at least six bytes; byte 2
    // is not checked.
    if (message.getRawDataSize() < 6 || bytes[0] != 0xf0 || bytes[1] != 0x7f || bytes[3] != 0x06)
        return;

    if (bytes[4] == mmcStart)
        deviceMeasuring = true;
    else if (bytes[4] == mmcStop)
        deviceMeasuring = false;

    // Posted for every accepted MMC command, including those other than start and stop, which
    // leave the flag as it was.
    relay->postMessage (new MessageThreadRelay::MeasuringChanged());
}

//==============================================================================
std::vector<int> PalvexAudioProcessor::getChannelLayout() const
{
    return getChannelLayoutForMode (channelMode);
}

juce::uint64 PalvexAudioProcessor::getChannelLayoutIndex (int channelNameIndex) const
{
    const auto layout = getChannelLayout();

    // E.g. layout {0, 1, 4, 5} with index 4 gives 2; an index not present also gives 0, the same
    // as the first position.
    for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i] == channelNameIndex)
            return i;

    return 0;
}

std::wstring PalvexAudioProcessor::getChannelShortName (int index) const { return getChannelShortNameAt (index); }
std::wstring PalvexAudioProcessor::getChannelLongName (int index) const { return getChannelLongNameAt (index); }

void PalvexAudioProcessor::setChannelMode (int channelCount)
{
    // Forces active without setActive, so no editor message is posted and the inactive text stays;
    // later layout checks then test only the input count.
    channelMode = getChannelModeForCount (channelCount);
    allowMoreInputs = true;
    active = true;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PalvexAudioProcessor();
}
