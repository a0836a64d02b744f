// What a host learns about each deliverable when it scans and opens it.

#include "HostedDeliverable.h"
#include "HostedInstanceTest.h"
#include "Vst2Interface.h"

#include <gtest/gtest.h>

// The warnings are suppressed only around the SDK header.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter", "-Wextra-semi", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <array>
#include <cstring>

namespace
{
const char* const pluginName = "Norlix Linvero";
const char* const vendorName = "Norlix";
constexpr int vst2UniqueId = 0x4C6E7672; // 'Lnvr' = 1282307698
constexpr int versionCode = 0x10600;
// Both class ids are uppercase hex with no separators, the form toHex produces, so they compare as
// strings.
const char* const componentClassId = "5653544C6E76726E6F726C6978206C69";
const char* const controllerClassId = "5653454C6E76726E6F726C6978206C69";

juce::String toHex (const void* bytes, size_t size)
{
    // A separator value of 0 puts no spaces between the bytes.
    return juce::String::toHexString (bytes, (int) size, 0).toUpperCase();
}

// JUCE's VST3 host identifies a plug-in by a hash of the four 32-bit words of its class id.
int vst3DescriptionIdFor (const char* classIdHex)
{
    juce::MemoryBlock bytes;
    // The 32 hex digits give 16 bytes, read here as four big-endian 32-bit words.
    bytes.loadFromHexString (classIdHex);
    juce::uint32 value = 0;

    // Each step multiplies by 31 and adds the next word, wrapping in 32 bits; for the words 1, 2,
    // 3, 4 the result is ((1 * 31 + 2) * 31 + 3) * 31 + 4 = 31810.
    for (int word = 0; word < 4; ++word)
        value = value * 31 + juce::ByteOrder::bigEndianInt (static_cast<const char*> (bytes.getData()) + 4 * word);

    // The cast can give a negative int when the top bit is set.
    return (int) value;
}

struct IdentityCase
{
    HostedDeliverable::Format format;
    const char* label;
    const char* version; // as JUCE's host reports it
    const char* category; // as JUCE's host reports it
    // For VST2 this is the effect's unique id; for VST3 it is the hash of the component class id.
    int uniqueId;
    int numInputChannels; // of the default layout
    int numOutputChannels;
    int numPrograms; // as JUCE's host counts them
};

// VST2: JUCE's host turns the vendor version 67072 (0x10600) into "1.6.0.0", and the
// category 3 into "Analysis"; the effect record offers 6 inputs and 6 outputs.
// VST3: the default layout is the first preferred configuration, stereo; a single
// program means no program list, which JUCE's host counts as no programs.
const IdentityCase identityCases[] = {
    { HostedDeliverable::Format::vst2, "VST2", "1.6.0.0", "Analysis", vst2UniqueId, 6, 6, 1 },
    { HostedDeliverable::Format::vst3, "VST3", "1.6.0", "Fx|Analyzer|External", vst3DescriptionIdFor (componentClassId), 2, 2, 0 },
};

// Lets gtest print a case by its label instead of its bytes.
void PrintTo (const IdentityCase& c, std::ostream* os) { *os << c.label; }

// Each case gets a new instance of its format in SetUp; the deliverable and the instance come from
// HostedInstanceTest.
class DeliverableIdentity : public HostedInstanceTest<testing::TestWithParam<IdentityCase>>
{
protected:
    void SetUp() override { createInstance (GetParam().format); }

    // Reads the first description the deliverable's scan produced.
    const juce::PluginDescription& description() const { return *deliverable->getDescriptions().getFirst(); }
};

TEST_P (DeliverableIdentity, DescriptionFromTheScan)
{
    const auto& expected = GetParam();
    const auto& desc = description();

    // The format name must match HostedDeliverable's own name for the format.
    EXPECT_EQ (desc.pluginFormatName, HostedDeliverable::getFormatName (expected.format));
    EXPECT_EQ (desc.name, pluginName);
    EXPECT_EQ (desc.descriptiveName, pluginName);
    EXPECT_EQ (desc.manufacturerName, vendorName);
    EXPECT_EQ (desc.version, expected.version);
    EXPECT_EQ (desc.category, expected.category);
    EXPECT_EQ (desc.uniqueId, expected.uniqueId);
    EXPECT_EQ (desc.numInputChannels, expected.numInputChannels);
    EXPECT_EQ (desc.numOutputChannels, expected.numOutputChannels);
    EXPECT_FALSE (desc.isInstrument);
}

TEST_P (DeliverableIdentity, InstanceAnswers)
{
    const auto& expected = GetParam();

    EXPECT_EQ (instance->getName(), pluginName);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_FALSE (instance->isMidiEffect());
    EXPECT_TRUE (instance->hasEditor());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (instance->supportsDoublePrecisionProcessing());
    // One input bus and one output bus, whose channels together give the counts below.
    EXPECT_EQ (instance->getBusCount (true), 1);
    EXPECT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getTotalNumInputChannels(), expected.numInputChannels);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), expected.numOutputChannels);

    // ASSERT stops the test, so the loop never runs with a wrong count.
    ASSERT_EQ (instance->getNumPrograms(), expected.numPrograms);

    // Each program name must be empty; for VST3 the count is 0 and nothing is checked.
    for (int i = 0; i < expected.numPrograms; ++i)
        EXPECT_EQ (instance->getProgramName (i), "") << "program " << i;
}

TEST_P (DeliverableIdentity, Parameters)
{
    const auto& parameters = instance->getParameters();

    if (GetParam().format == HostedDeliverable::Format::vst2)
    {
        // None from the plug-in. JUCE's VST2 host makes a bypass of its own (through
        // effSetBypass, as the plug-in answers "bypass" to effCanDo) outside the list.
        EXPECT_EQ (parameters.size(), 0);
        // Asserted first because the check below uses the pointer.
        ASSERT_NE (instance->getBypassParameter(), nullptr);
        EXPECT_FALSE (parameters.contains (instance->getBypassParameter()));
        return;
    }

    // The processor has none; JUCE's VST3 wrapper always adds its own bypass parameter.
    ASSERT_EQ (parameters.size(), 1);
    EXPECT_EQ (parameters[0], instance->getBypassParameter());
    // 100 is the largest name length asked for, so the full name comes back.
    EXPECT_EQ (parameters[0]->getName (100), "Bypass");
    // Two steps with a value of 0 means an on/off parameter that starts off, not bypassed.
    EXPECT_EQ (parameters[0]->getNumSteps(), 2);
    EXPECT_EQ (parameters[0]->getValue(), 0.0f);
}

// Instances are named by each case's label.
INSTANTIATE_TEST_SUITE_P (Deliverables, DeliverableIdentity, testing::ValuesIn (identityCases),
                          [] (const testing::TestParamInfo<IdentityCase>& info) { return std::string (info.param.label); });

//==============================================================================
// The VST2 effect record and dispatcher answers, read through JUCE's VST2 host.
class Vst2Deliverable : public HostedInstanceTest<>
{
protected:
    void SetUp() override
    {
        // ASSERT_NO_FATAL_FAILURE ends SetUp when createInstance fails, before the visitor needs
        // an instance.
        ASSERT_NO_FATAL_FAILURE (createInstance (HostedDeliverable::Format::vst2));

        // JUCE's extension visitor is the only way here to reach the hosted effect; visitVSTClient
        // stores the AEffect pointer.
        struct Visitor : public juce::ExtensionsVisitor
        {
            void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }
            ::AEffect* effect = nullptr;
        };

        Visitor visitor;
        instance->getExtensions (visitor);
        // The pointer is cast from JUCE's declaration of AEffect to the one in Vst2Interface.h,
        // whose fields the tests read.
        effect = reinterpret_cast<Vst2::AEffect*> (visitor.effect);
        ASSERT_NE (effect, nullptr);
    }

    juce::pointer_sized_int dispatch (int opcode, int index = 0, juce::pointer_sized_int value = 0, void* ptr = nullptr)
    {
        // Every opcode goes through JUCE's VST2 dispatcher for the instance, with the float
        // argument set to 0.
        return juce::VSTPluginFormat::dispatcher (instance.get(), opcode, index, value, ptr, 0.0f);
    }

    juce::String dispatchForText (int opcode)
    {
        // The buffer is zeroed, so a plug-in that writes nothing gives an empty string.
        char text[256] = {};
        dispatch (opcode, 0, 0, text);
        return juce::String::fromUTF8 (text);
    }

    Vst2::AEffect* effect = nullptr;
};

TEST_F (Vst2Deliverable, EffectRecord)
{
    EXPECT_EQ (effect->uniqueID, vst2UniqueId);
    EXPECT_EQ (effect->version, versionCode);
    EXPECT_EQ (effect->numPrograms, 1);
    EXPECT_EQ (effect->numParams, 0);
    EXPECT_EQ (effect->numInputs, 6);
    EXPECT_EQ (effect->numOutputs, 6);
    EXPECT_EQ (effect->initialDelay, 0);

    // Each flag is tested by masking effect->flags, and both set and clear flags are expected.
    const struct
    {
        const char* name;
        int flag;
        bool expected;
    } flags[] = {
        { "HasEditor", Vst2::effFlagsHasEditor, true },
        { "CanReplacing", Vst2::effFlagsCanReplacing, true },
        { "ProgramChunks", Vst2::effFlagsProgramChunks, true },
        { "NoSoundInStop", Vst2::effFlagsNoSoundInStop, true },
        { "IsSynth", Vst2::effFlagsIsSynth, false },
        { "CanDoubleReplacing", Vst2::effFlagsCanDoubleReplacing, false },
    };

    for (const auto& f : flags)
        EXPECT_EQ ((effect->flags & f.flag) != 0, f.expected) << "effFlags" << f.name;
}

TEST_F (Vst2Deliverable, DispatcherAnswers)
{
    // A writable array, because the dispatcher takes a non-const pointer.
    char bypass[] = "bypass";
    EXPECT_EQ (dispatch (Vst2::effCanDo, 0, 0, bypass), 1);
    EXPECT_EQ (dispatchForText (Vst2::effGetEffectName), pluginName);
    EXPECT_EQ (dispatchForText (Vst2::effGetProductString), pluginName);
    EXPECT_EQ (dispatchForText (Vst2::effGetVendorString), vendorName);
    // 67072 is versionCode written in decimal.
    EXPECT_EQ (dispatch (Vst2::effGetVendorVersion), 67072);
    EXPECT_EQ (dispatch (Vst2::effGetPlugCategory), 3);
    EXPECT_EQ (dispatch (Vst2::effGetVstVersion), 2400);

    // The buffer starts as "x", so the test only passes if the plug-in writes an empty name.
    char programName[64] = { 'x', 0 };
    dispatch (Vst2::effGetProgramNameIndexed, 0, 0, programName);
    EXPECT_STREQ (programName, "");
}

TEST_F (Vst2Deliverable, NoMidiCapabilities)
{
    // The plug-in must answer -1 to every MIDI event query.
    for (auto* query : { "receiveVstEvents", "receiveVstMidiEvent", "receiveVstMidiEvents",
                         "sendVstEvents", "sendVstMidiEvent", "sendVstMidiEvents" })
    {
        char text[64];
        // Each query is copied into a writable 64-byte buffer, terminated, before it is
        // dispatched.
        juce::String (query).copyToUTF8 (text, sizeof (text));
        EXPECT_EQ (dispatch (Vst2::effCanDo, 0, 0, text), -1) << query;
    }
}

TEST_F (Vst2Deliverable, NamesTheVst3ClassThatReplacesIt)
{
    std::array<char, 16> uid {};
    // The index and the value are four-character tags packed big-endian into integers; the plug-in
    // answers 1 and writes 16 bytes into uid.
    const auto answered = dispatch (Vst2::effVendorSpecific,
                                    (int) juce::ByteOrder::bigEndianInt ("stCA"),
                                    (juce::pointer_sized_int) juce::ByteOrder::bigEndianInt ("FUID"),
                                    uid.data());
    EXPECT_EQ (answered, 1);
    // The 16 bytes must be the same component class id that the VST3 deliverable reports.
    EXPECT_EQ (toHex (uid.data(), uid.size()), componentClassId);
}

// Hosts built on fst declare VstPinProperties without the original interface's spare
// bytes after shortLabel: the plug-in must write each label, terminated, within its array.
TEST_F (Vst2Deliverable, PinLabelsStayWithinTheirArrays)
{
    // The check fails to compile if the interface header leaves spare bytes after shortLabel,
    // since the guard below would then miss overruns.
    static_assert (offsetof (Vst2::VstPinProperties, shortLabel) + Vst2::kVstMaxShortLabelLen
                       == sizeof (Vst2::VstPinProperties),
                   "the struct ends at shortLabel, as fst declares it");

    // A fill pattern that a written byte would change.
    constexpr unsigned char unwritten = 0xA5;

    // The bytes in after sit directly past the struct, so any write beyond shortLabel lands in
    // them.
    struct GuardedPin
    {
        Vst2::VstPinProperties properties;
        unsigned char after[16];
    };

    const struct
    {
        const char* name;
        int opcode;
        int numPins;
    } directions[] = {
        { "effGetInputProperties", Vst2::effGetInputProperties, effect->numInputs },
        { "effGetOutputProperties", Vst2::effGetOutputProperties, effect->numOutputs },
    };

    for (const auto& direction : directions)
    {
        for (int pin = 0; pin < direction.numPins; ++pin)
        {
            SCOPED_TRACE (testing::Message() << direction.name << " pin " << pin);

            GuardedPin guarded;
            // Fills the properties and the guard, so an unterminated label and an overrun both
            // show.
            std::memset (&guarded, unwritten, sizeof (guarded));

            EXPECT_EQ (dispatch (direction.opcode, pin, 0, &guarded.properties), 1);

            // ASSERT ends the pin's checks at the first changed guard byte.
            for (auto byte : guarded.after)
                ASSERT_EQ (byte, unwritten) << "written past the struct";

            const auto& label = guarded.properties.label;
            const auto& shortLabel = guarded.properties.shortLabel;
            // memchr is bounded by each array's size, so a terminator found by it lies inside the
            // array.
            ASSERT_NE (std::memchr (label, 0, sizeof (label)), nullptr) << "label not terminated";
            ASSERT_NE (std::memchr (shortLabel, 0, sizeof (shortLabel)), nullptr) << "shortLabel not terminated";

            // The short label is the label cut to what fits, e.g. "Output 0" -> "Output ".
            const juce::String fullText (label);
            EXPECT_FALSE (fullText.isEmpty());
            // The expected text is one character shorter than the array, leaving room for the
            // terminator.
            EXPECT_EQ (juce::String (shortLabel), fullText.substring (0, Vst2::kVstMaxShortLabelLen - 1));
        }
    }
}

//==============================================================================
// The VST3 class ids, read through JUCE's VST3 host.
class Vst3Deliverable : public HostedInstanceTest<>
{
protected:
    void SetUp() override { createInstance (HostedDeliverable::Format::vst3); }
};

// Reads the component class id from JUCE's preset and the controller class id from the component.
TEST_F (Vst3Deliverable, ClassIds)
{
    struct Visitor : public juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            visited = true;
            preset = client.getPreset();

            // Without an IComponent the result stays kResultFalse and the id stays empty, so both
            // checks below fail.
            if (auto* component = client.getIComponentPtr())
            {
                Steinberg::TUID tuid {};
                controllerResult = component->getControllerClassId (tuid);
                controllerId = toHex (tuid, sizeof (tuid));
            }
        }

        bool visited = false;
        juce::MemoryBlock preset;
        Steinberg::tresult controllerResult = Steinberg::kResultFalse;
        juce::String controllerId;
    };

    Visitor visitor;
    instance->getExtensions (visitor);
    ASSERT_TRUE (visitor.visited);

    // A preset file names the component class as 32 hexadecimal digits after "VST3" and a version.
    ASSERT_GE (visitor.preset.getSize(), (size_t) 40);
    EXPECT_EQ (juce::String (static_cast<const char*> (visitor.preset.getData()), 4), "VST3");
    // Offset 8 skips the tag and the version.
    EXPECT_EQ (juce::String (static_cast<const char*> (visitor.preset.getData()) + 8, 32), componentClassId);

    EXPECT_EQ (visitor.controllerResult, Steinberg::kResultOk);
    EXPECT_EQ (visitor.controllerId, controllerClassId);
}
} // namespace
