// The plug-in's state as a host saves and restores it through each deliverable.

#include "HostWindow.h"
#include "HostedDeliverable.h"
#include "HostedInstanceTest.h"
#include "PluginStateBytes.h"
#include "Vst2Interface.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <utility>

// Names the format in test output.
static void PrintTo (HostedDeliverable::Format format, std::ostream* os)
{
    *os << (format == HostedDeliverable::Format::vst2 ? "VST2" : "VST3");
}

namespace
{
constexpr juce::int32 vst2UniqueId = 0x4C6E7672; // 'Lnvr'
constexpr juce::int32 versionCode = 0x10600;
constexpr size_t bankHeaderSize = 160;

struct SettingsValues
{
    const char* channelMapping;
    const char* dawFollowTransport;
    const char* dawResetOnStop;
    const char* vespinConnected;
};

// The text the processor writes for these values.
juce::String chunkTextFor (const SettingsValues& v)
{
    return juce::String ("<root>\n")
           + "\t<ChannelMapping>" + v.channelMapping + "</ChannelMapping>\n"
           + "\t<DawFollowTransport>" + v.dawFollowTransport + "</DawFollowTransport>\n"
           + "\t<DawResetOnStop>" + v.dawResetOnStop + "</DawResetOnStop>\n"
           + "\t<VespinConnected>" + v.vespinConnected + "</VespinConnected>\n"
           + "</root>\n";
}

const SettingsValues newInstanceValues { "0,1,2,3,4,5", "0", "0", "0" };

bool isVst2 (HostedDeliverable::Format format) { return format == HostedDeliverable::Format::vst2; }

juce::MemoryBlock wrapForHost (HostedDeliverable::Format format, const juce::MemoryBlock& chunk)
{
    return isVst2 (format) ? plugin_state::wrapAsVst2HostState (chunk, vst2UniqueId, versionCode)
                           : plugin_state::wrapAsVst3HostState (chunk, vst2UniqueId, versionCode);
}

// Takes a host state apart, checking every field that the wrapper and the host put around the chunk.
juce::MemoryBlock unwrapFromHost (HostedDeliverable::Format format, const juce::MemoryBlock& state)
{
    const auto unwrapped = isVst2 (format) ? plugin_state::unwrapVst2HostState (state)
                                           : plugin_state::unwrapVst3HostState (state);
    EXPECT_EQ (unwrapped.error, "");

    const auto& bank = unwrapped.bank;
    EXPECT_EQ (bank.chunkMagic, "CcnK");
    EXPECT_EQ (bank.fxMagic, "FBCh");
    EXPECT_EQ (bank.fxID, vst2UniqueId);
    EXPECT_EQ (bank.fxVersion, versionCode);

    if (isVst2 (format))
    {
        // JUCE's VST2 host writes its own bank record: byte size 0, version 1, the program count.
        EXPECT_EQ (bank.byteSize, 0);
        EXPECT_EQ (bank.version, 1);
        EXPECT_EQ (bank.numPrograms, 1);
    }
    else
    {
        // JUCE's VST3 wrapper: 'VstW', header size 8, version 1, not bypassed; then a version 2 bank.
        EXPECT_EQ (unwrapped.vstwHeader[0], (juce::int32) juce::ByteOrder::bigEndianInt ("VstW"));
        EXPECT_EQ (unwrapped.vstwHeader[1], 8);
        EXPECT_EQ (unwrapped.vstwHeader[2], 1);
        EXPECT_EQ (unwrapped.vstwHeader[3], 0);
        EXPECT_EQ (bank.byteSize, (juce::int32) (bankHeaderSize - 8 + unwrapped.content.getSize()));
        EXPECT_EQ (bank.version, 2);
        EXPECT_EQ (bank.numPrograms, 0);
    }

    return unwrapped.content;
}

// The processor's chunk at the start of the bank content; VST3 adds JUCE's private data after it.
juce::MemoryBlock processorChunkIn (HostedDeliverable::Format format, const juce::MemoryBlock& content)
{
    const auto chunk = plugin_state::readProcessorChunk (content.getData(), content.getSize());

    if (! chunk.has_value())
    {
        ADD_FAILURE() << "no processor chunk at the start of " << content.getSize() << " bytes";
        return {};
    }

    const auto chunkSize = chunk->second;

    if (isVst2 (format))
    {
        EXPECT_EQ (content.getSize(), chunkSize) << "the VST2 chunk is the processor's chunk alone";
    }
    else
    {
        // JUCE's VST3 wrapper appends its private data, which ends in this text.
        const juce::String trailer ("JUCEPrivateData");
        const auto trailerSize = (size_t) trailer.length();

        if (content.getSize() > chunkSize + trailerSize)
            EXPECT_EQ (juce::String (static_cast<const char*> (content.getData()) + content.getSize() - trailerSize, trailerSize), trailer);
        else
            ADD_FAILURE() << "no private data after the processor's chunk";
    }

    return juce::MemoryBlock (content.getData(), chunkSize);
}

class DeliverableState : public testing::TestWithParam<HostedDeliverable::Format>
{
protected:
    void SetUp() override
    {
        deliverable = std::make_unique<HostedDeliverable> (GetParam());
        ASSERT_EQ (deliverable->getDescriptions().size(), 1);
    }

    void TearDown() override { deliverable.reset(); }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = deliverable->createInstance (48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::MemoryBlock getHostState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    }

    std::unique_ptr<HostedDeliverable> deliverable;
};

TEST_P (DeliverableState, NewInstanceSavesTheDefaultChunk)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto chunk = processorChunkIn (GetParam(), unwrapFromHost (GetParam(), getHostState (*instance)));
    const auto expected = plugin_state::makeProcessorChunk (chunkTextFor (newInstanceValues));

    ASSERT_EQ (expected.getSize(), (size_t) 188);
    EXPECT_EQ (chunk.getSize(), (size_t) 188);
    EXPECT_EQ (chunk.toBase64Encoding(), expected.toBase64Encoding());

    HostedDeliverable::destroyInstance (std::move (instance));
}

TEST_P (DeliverableState, RestoredSettingsComeBackInAnotherInstance)
{
    const SettingsValues cases[] = {
        { "1,0,2,3,4,5", "1", "1", "1" },
        { "5,4,3,2,1,0", "0", "1", "0" },
        { "2,3", "1", "0", "1" }, // a list of another length keeps its length
    };

    for (const auto& values : cases)
    {
        SCOPED_TRACE (juce::String ("ChannelMapping ") + values.channelMapping);
        const auto saved = plugin_state::makeProcessorChunk (chunkTextFor (values));

        // Instance A is restored from a project, then saved again.
        auto a = createInstance();
        ASSERT_NE (a, nullptr);
        const auto projectState = wrapForHost (GetParam(), saved);
        a->setStateInformation (projectState.getData(), (int) projectState.getSize());
        const auto stateOfA = getHostState (*a);
        HostedDeliverable::destroyInstance (std::move (a));

        // Instance B, new, is restored from what A saved.
        auto b = createInstance();
        ASSERT_NE (b, nullptr);
        b->setStateInformation (stateOfA.getData(), (int) stateOfA.getSize());
        const auto stateOfB = getHostState (*b);
        HostedDeliverable::destroyInstance (std::move (b));

        const auto chunkOfA = processorChunkIn (GetParam(), unwrapFromHost (GetParam(), stateOfA));
        const auto chunkOfB = processorChunkIn (GetParam(), unwrapFromHost (GetParam(), stateOfB));
        const auto text = plugin_state::readProcessorChunk (chunkOfB.getData(), chunkOfB.getSize());
        ASSERT_TRUE (text.has_value());

        EXPECT_EQ (plugin_state::getElementText (text->first, "ChannelMapping"), juce::String (values.channelMapping));
        EXPECT_EQ (plugin_state::getElementText (text->first, "DawFollowTransport"), juce::String (values.dawFollowTransport));
        EXPECT_EQ (plugin_state::getElementText (text->first, "DawResetOnStop"), juce::String (values.dawResetOnStop));
        EXPECT_EQ (plugin_state::getElementText (text->first, "VespinConnected"), juce::String (values.vespinConnected));

        // The processor writes the same text that it read, byte for byte.
        EXPECT_EQ (chunkOfA.toBase64Encoding(), saved.toBase64Encoding());
        EXPECT_EQ (chunkOfB.toBase64Encoding(), saved.toBase64Encoding());
    }
}

// A damaged or hostile project: random bytes behind a valid chunk header, as the host hands
// them through the wrapper. The instance must survive every one and keep saving chunks that read.
TEST_P (DeliverableState, RandomTextBehindAValidHeaderIsReadSafely)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto seed = 4242u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 random (seed);

    for (int round = 0; round < 400; ++round)
    {
        const juce::uint32 header[] = { juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x02CEDEF5), 0 };
        juce::MemoryBlock chunk (header, sizeof (header));
        const auto length = 1 + (int) (random() % 300);

        for (int i = 0; i < length; ++i)
        {
            const auto byte = (char) (random() % 256);
            chunk.append (&byte, 1);
        }

        chunk.append ("", 1);
        const auto lengthField = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
        chunk.copyFrom (&lengthField, 4, 4);

        const auto projectState = wrapForHost (GetParam(), chunk);
        instance->setStateInformation (projectState.getData(), (int) projectState.getSize());

        const auto saved = processorChunkIn (GetParam(), unwrapFromHost (GetParam(), getHostState (*instance)));
        const auto text = plugin_state::readProcessorChunk (saved.getData(), saved.getSize());
        ASSERT_TRUE (text.has_value()) << "round " << round;
        ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9))
            << "round " << round;
    }

    HostedDeliverable::destroyInstance (std::move (instance));
}

// The processor takes chunks up to 1 MiB (maxStateChunkSize), whichever wrapper hands them over;
// a larger one leaves the settings as they were.
TEST_P (DeliverableState, ChunkOverTheSizeLimitLeavesTheSettings)
{
    constexpr int sizeLimit = 1024 * 1024;
    const SettingsValues kept { "1,0,2,3,4,5", "1", "1", "0" };
    const SettingsValues offered { "5,4,3,2,1,0", "0", "1", "1" };

    // The offered values behind an element of padding, in a processor chunk of the given size.
    const auto paddedChunk = [&] (int chunkSize)
    {
        const auto text = chunkTextFor (offered);
        const juce::String open ("<root>\n<Padding>"), close ("</Padding>");
        const auto rest = text.substring (7);
        const auto numPaddingBytes = chunkSize - 9 - open.length() - close.length() - rest.getNumBytesAsUTF8();
        auto chunk = plugin_state::makeProcessorChunk (open + juce::String::repeatedString ("x", (int) numPaddingBytes) + close + rest);
        EXPECT_EQ (chunk.getSize(), (size_t) chunkSize);
        return chunk;
    };

    const struct
    {
        int chunkSize;
        const SettingsValues& expected;
    } cases[] = { { sizeLimit, offered }, { sizeLimit + 1, kept } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("chunk of " + std::to_string (c.chunkSize) + " bytes");
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        const auto projectState = wrapForHost (GetParam(), plugin_state::makeProcessorChunk (chunkTextFor (kept)));
        instance->setStateInformation (projectState.getData(), (int) projectState.getSize());

        const auto offeredState = wrapForHost (GetParam(), paddedChunk (c.chunkSize));
        instance->setStateInformation (offeredState.getData(), (int) offeredState.getSize());

        const auto saved = processorChunkIn (GetParam(), unwrapFromHost (GetParam(), getHostState (*instance)));
        EXPECT_EQ (saved.toBase64Encoding(), plugin_state::makeProcessorChunk (chunkTextFor (c.expected)).toBase64Encoding());

        HostedDeliverable::destroyInstance (std::move (instance));
    }
}

// A chunk taken is saved in a form that is taken again: a mapping of empty entries saves a 0 for
// each, and the largest one taken saves as a chunk of exactly 1 MiB (177 bytes of the written form
// around 524 200 zeros and their commas), which another instance takes and saves the same. One more
// entry would save beyond the limit: that chunk is refused and leaves the settings.
TEST_P (DeliverableState, LargestMappingTakenSavesAsAChunkTakenAgain)
{
    constexpr int sizeLimit = 1024 * 1024;
    constexpr int largestNumEntries = 524200;
    const SettingsValues kept { "1,0,2,3,4,5", "1", "1", "0" };

    for (const auto numEntries : { largestNumEntries, largestNumEntries + 1 })
    {
        SCOPED_TRACE (std::to_string (numEntries) + " empty entries");
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        const auto projectState = wrapForHost (GetParam(), plugin_state::makeProcessorChunk (chunkTextFor (kept)));
        instance->setStateInformation (projectState.getData(), (int) projectState.getSize());

        const auto offered = plugin_state::makeProcessorChunk ("<root><ChannelMapping>" + juce::String::repeatedString (",", numEntries - 1)
                                                               + "</ChannelMapping><DawResetOnStop>0</DawResetOnStop>"
                                                                 "<VespinConnected>1</VespinConnected></root>");
        const auto offeredState = wrapForHost (GetParam(), offered);
        instance->setStateInformation (offeredState.getData(), (int) offeredState.getSize());

        const auto hostState = getHostState (*instance);
        const auto saved = processorChunkIn (GetParam(), unwrapFromHost (GetParam(), hostState));
        HostedDeliverable::destroyInstance (std::move (instance));

        if (numEntries > largestNumEntries)
        {
            EXPECT_TRUE (saved == plugin_state::makeProcessorChunk (chunkTextFor (kept))) << "saved " << saved.getSize() << " bytes";
            continue;
        }

        const auto zeros = "0" + juce::String::repeatedString (",0", numEntries - 1);
        const auto expected = plugin_state::makeProcessorChunk (chunkTextFor ({ zeros.toRawUTF8(), "1", "0", "1" }));
        ASSERT_EQ (expected.getSize(), (size_t) sizeLimit);
        EXPECT_TRUE (saved == expected) << "saved " << saved.getSize() << " bytes";

        auto another = createInstance();
        ASSERT_NE (another, nullptr);
        another->setStateInformation (hostState.getData(), (int) hostState.getSize());
        const auto savedAgain = processorChunkIn (GetParam(), unwrapFromHost (GetParam(), getHostState (*another)));
        EXPECT_TRUE (savedAgain == expected) << "saved again " << savedAgain.getSize() << " bytes";
        HostedDeliverable::destroyInstance (std::move (another));
    }
}

INSTANTIATE_TEST_SUITE_P (Deliverables, DeliverableState,
                          testing::Values (HostedDeliverable::Format::vst2, HostedDeliverable::Format::vst3),
                          [] (const testing::TestParamInfo<HostedDeliverable::Format>& info)
                          { return std::string (isVst2 (info.param) ? "VST2" : "VST3"); });

//==============================================================================
// Component states that the VST3 wrapper reads before the processor sees a byte: the 'VstW'
// header, the bank record, JUCE's private data trailer and a whole .vstpreset file.
const juce::String privateDataIdentifier ("JUCEPrivateData");
constexpr size_t privateTrailerSize = 8 + 15; // the private data size and the identifier
constexpr size_t presetHeaderSize = 48;

const SettingsValues componentValues { "3,2,1,0,5,4", "1", "1", "0" };
const SettingsValues restoreValues { "4,5,0,1,2,3", "0", "1", "1" };

void writeVstwHeader (juce::MemoryOutputStream& out, juce::int32 headerLengthField, bool bypassed = false)
{
    out.write ("VstW", 4);
    out.writeIntBigEndian (headerLengthField);
    out.writeIntBigEndian (1);
    out.writeIntBigEndian (bypassed ? 1 : 0);
}

void writeBankRecord (juce::MemoryOutputStream& out, const juce::MemoryBlock& content, juce::int32 chunkSizeField)
{
    out.write ("CcnK", 4);
    out.writeIntBigEndian ((int) (bankHeaderSize - 8 + content.getSize()));
    out.write ("FBCh", 4);
    out.writeIntBigEndian (2);
    out.writeIntBigEndian (vst2UniqueId);
    out.writeIntBigEndian (versionCode);
    out.writeIntBigEndian (0);
    out.writeRepeatedByte (0, 128);
    out.writeIntBigEndian (chunkSizeField);
    out.write (content.getData(), content.getSize());
}

juce::MemoryBlock bankRecord (const juce::MemoryBlock& content)
{
    juce::MemoryOutputStream out;
    writeBankRecord (out, content, (juce::int32) content.getSize());
    return out.getMemoryBlock();
}

// JUCE's private data as the wrapper writes it: the bypass flag in a ValueTree.
juce::MemoryBlock jucePrivateData (bool bypassed = false)
{
    juce::ValueTree tree (privateDataIdentifier);
    tree.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// The processor's chunk followed by the wrapper's private data trailer, whose size field is given.
juce::MemoryBlock chunkWithPrivateData (const SettingsValues& values, const juce::MemoryBlock& privateData, juce::uint64 sizeField)
{
    juce::MemoryOutputStream out;
    out << plugin_state::makeProcessorChunk (chunkTextFor (values));
    out.writeInt64 (0);
    out << privateData;
    out.writeInt64 ((juce::int64) sizeField);
    out << privateDataIdentifier;
    return out.getMemoryBlock();
}

juce::MemoryBlock chunkWithPrivateData (const juce::MemoryBlock& privateData, juce::uint64 sizeField)
{
    return chunkWithPrivateData (componentValues, privateData, sizeField);
}

juce::MemoryBlock chunkWithPrivateData (const juce::MemoryBlock& privateData)
{
    return chunkWithPrivateData (privateData, privateData.getSize());
}

juce::MemoryBlock withVstwHeader (const juce::MemoryBlock& bank, bool bypassed = false)
{
    juce::MemoryOutputStream out;
    writeVstwHeader (out, 8, bypassed);
    out << bank;
    return out.getMemoryBlock();
}

// The component state exactly as the wrapper saves it.
juce::MemoryBlock wrapperLayout (const SettingsValues& values, bool bypassed = false)
{
    const auto privateData = jucePrivateData (bypassed);
    return withVstwHeader (bankRecord (chunkWithPrivateData (values, privateData, privateData.getSize())), bypassed);
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t numBytes)
{
    return juce::MemoryBlock (block.getData(), std::min (numBytes, block.getSize()));
}

// A .vstpreset file: header, the component state, and a chunk list with one "Comp" entry.
juce::MemoryBlock presetFile (const juce::MemoryBlock& component, juce::int64 offsetField, juce::int64 sizeField)
{
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.writeRepeatedByte ('A', 32);
    out.writeInt64 ((juce::int64) (presetHeaderSize + component.getSize()));
    out << component;
    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (offsetField);
    out.writeInt64 (sizeField);
    return out.getMemoryBlock();
}

juce::MemoryBlock presetHeaderWithListOffset (juce::int32 listOffsetField)
{
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.writeRepeatedByte ('A', 32);
    out.writeInt (listOffsetField);
    out.writeInt (0);
    return out.getMemoryBlock();
}

// A ValueTree stream nested the given number of levels deep: each level one child.
juce::MemoryBlock deeplyNestedTree (int depth)
{
    juce::MemoryOutputStream out;
    out << privateDataIdentifier;
    out.writeByte (0);

    for (int level = 0; level < depth; ++level)
    {
        out.writeCompressedInt (0); // properties
        out.writeCompressedInt (1); // children
        out.write ("t", 2);
    }

    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

// A ValueTree stream whose one property is an array that announces the given number of elements.
juce::MemoryBlock treeWithArrayCount (int count)
{
    juce::MemoryOutputStream out;
    out << privateDataIdentifier;
    out.writeByte (0);
    out.writeCompressedInt (1);
    out.write ("Bypass", 7);
    out.writeCompressedInt (6);
    out.writeByte (7); // array
    out.writeCompressedInt (count);
    return out.getMemoryBlock();
}

// A ValueTree stream that announces the given number of children and holds one.
juce::MemoryBlock treeWithChildCount (int count)
{
    juce::MemoryOutputStream out;
    out << privateDataIdentifier;
    out.writeByte (0);
    out.writeCompressedInt (0);
    out.writeCompressedInt (count);
    out.write ("t", 2);
    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

struct ComponentStateCase
{
    const char* name;
    std::function<juce::MemoryBlock()> makeComponentState;
    bool restoresComponentValues; // a valid layout: the processor gets its chunk
};

void PrintTo (const ComponentStateCase& c, std::ostream* os) { *os << c.name; }

const ComponentStateCase componentStateCases[] = {
    { "WrapperLayout", [] { return wrapperLayout (componentValues); }, true },
    { "BankRecordWithoutVstwHeader", [] { return bankRecord (chunkWithPrivateData (jucePrivateData())); }, true },
    { "PresetFileWithWrapperLayout", []
      {
          const auto component = wrapperLayout (componentValues);
          return presetFile (component, (juce::int64) presetHeaderSize, (juce::int64) component.getSize());
      },
      true },
    { "ChunkWithoutBankRecord", [] { return chunkWithPrivateData (jucePrivateData()); }, true },

    { "VstwHeaderLengthBeyondTheData", []
      {
          juce::MemoryOutputStream out;
          writeVstwHeader (out, 0x7ffffff0);
          out << bankRecord (chunkWithPrivateData (jucePrivateData()));
          return out.getMemoryBlock();
      },
      false },
    { "VstwHeaderLengthNegative", []
      {
          juce::MemoryOutputStream out;
          writeVstwHeader (out, -4096);
          out << bankRecord (chunkWithPrivateData (jucePrivateData()));
          return out.getMemoryBlock();
      },
      false },
    { "VstwWithoutHeaderLength", [] { return juce::MemoryBlock ("VstW\0\0", 6); }, false },
    { "BankRecordShorterThanItsHeader", [] { return withVstwHeader (firstBytes (bankRecord (chunkWithPrivateData (jucePrivateData())), 40)); }, false },
    { "BareBankRecordShorterThanItsHeader", [] { return firstBytes (bankRecord (chunkWithPrivateData (jucePrivateData())), 40); }, false },
    { "BankChunkSizeBeyondTheData", []
      {
          juce::MemoryOutputStream out;
          writeVstwHeader (out, 8);
          writeBankRecord (out, chunkWithPrivateData (jucePrivateData()), 0x7fffffff);
          return out.getMemoryBlock();
      },
      false },
    { "BankChunkSizeNegative", []
      {
          juce::MemoryOutputStream out;
          writeVstwHeader (out, 8);
          writeBankRecord (out, chunkWithPrivateData (jucePrivateData()), -5);
          return out.getMemoryBlock();
      },
      false },
    { "BankChunkSizeMostNegative", []
      {
          juce::MemoryOutputStream out;
          writeVstwHeader (out, 8);
          writeBankRecord (out, chunkWithPrivateData (jucePrivateData()), std::numeric_limits<juce::int32>::min());
          return out.getMemoryBlock();
      },
      false },
    { "PrivateDataSizeHuge", [] { return withVstwHeader (bankRecord (chunkWithPrivateData (jucePrivateData(), 0x100000100ull))); }, false },
    { "PrivateDataSizeMinusOne", [] { return withVstwHeader (bankRecord (chunkWithPrivateData (jucePrivateData(), ~0ull))); }, false },
    { "PrivateDataSizeOneBeyondTheState", []
      {
          const auto fitting = chunkWithPrivateData (jucePrivateData());
          return withVstwHeader (bankRecord (chunkWithPrivateData (jucePrivateData(), fitting.getSize() - privateTrailerSize - 8 + 1)));
      },
      false },
    // Five bytes a level: 200 000 levels stay within the largest state the wrapper reads (about 1 MiB).
    { "PrivateDataNestedDeeply", [] { return withVstwHeader (bankRecord (chunkWithPrivateData (deeplyNestedTree (200000)))); }, true },
    { "PrivateDataNestedBeyondTheLargestState", [] { return withVstwHeader (bankRecord (chunkWithPrivateData (deeplyNestedTree (1000000)))); }, false },
    { "PrivateDataArrayCountHuge", [] { return withVstwHeader (bankRecord (chunkWithPrivateData (treeWithArrayCount (0x7fffffff)))); }, true },
    { "PrivateDataChildCountHuge", [] { return withVstwHeader (bankRecord (chunkWithPrivateData (treeWithChildCount (0x40000000)))); }, true },
    { "PresetFileChunkListOffsetBeyondTheData", [] { return presetHeaderWithListOffset (0x7fffff00); }, false },
    { "PresetFileChunkListOffsetNegative", [] { return presetHeaderWithListOffset (std::numeric_limits<juce::int32>::min() + 16); }, false },
    { "PresetFileComponentChunkBeforeTheData", []
      {
          const auto component = wrapperLayout (componentValues);
          const auto offset = -((juce::int64) 1 << 40);
          return presetFile (component, offset, -offset + (juce::int64) presetHeaderSize);
      },
      false },
    { "PresetFileComponentChunkSizeNegative", []
      {
          const auto component = wrapperLayout (componentValues);
          return presetFile (component, (juce::int64) presetHeaderSize, -1);
      },
      false },
    { "RandomBytes", []
      {
          std::mt19937 random (77u);
          juce::MemoryBlock bytes (4096);

          for (size_t i = 0; i < bytes.getSize(); ++i)
              bytes[i] = (char) (random() % 256);

          return bytes;
      },
      false },
};

// A VST3 instance whose component state is set as JUCE's VST3 host sets it.
class Vst3ComponentStateTest : public HostedInstanceTest<>
{
protected:
    void SetUp() override { createInstance (HostedDeliverable::Format::vst3); }

    void setComponentState (const juce::MemoryBlock& component)
    {
        const auto state = plugin_state::wrapComponentStateAsVst3HostState (component);
        instance->setStateInformation (state.getData(), (int) state.getSize());
    }

    // The processor's chunk in the instance's saved state, or nothing when it does not read.
    std::optional<std::pair<juce::String, size_t>> savedChunk()
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        const auto unwrapped = plugin_state::unwrapVst3HostState (state);
        EXPECT_EQ (unwrapped.error, "");
        return plugin_state::readProcessorChunk (unwrapped.content.getData(), unwrapped.content.getSize());
    }

    // The instance still saves a readable chunk and still restores a valid state.
    void expectInstanceStillWorks()
    {
        ASSERT_TRUE (savedChunk().has_value());

        setComponentState (wrapperLayout (restoreValues));
        const auto restored = savedChunk();
        ASSERT_TRUE (restored.has_value());
        EXPECT_EQ (restored->first, chunkTextFor (restoreValues));
    }
};

using DeliverableVst3Bypass = Vst3ComponentStateTest;

class DeliverableVst3ComponentState : public Vst3ComponentStateTest,
                                      public testing::WithParamInterface<ComponentStateCase>
{
};

TEST_P (DeliverableVst3ComponentState, IsReadSafely)
{
    setComponentState (GetParam().makeComponentState());

    if (GetParam().restoresComponentValues)
    {
        const auto chunk = savedChunk();
        ASSERT_TRUE (chunk.has_value());
        EXPECT_EQ (chunk->first, chunkTextFor (componentValues));
    }

    expectInstanceStillWorks();
}

// The layout the cases above start from is the wrapper's own, bypass flag included: a valid
// state comes back byte for byte.
TEST_F (DeliverableVst3Bypass, ValidStateComesBackByteForByte)
{
    for (const auto bypassed : { true, false })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "not bypassed");
        const auto component = wrapperLayout (componentValues, bypassed);
        setComponentState (component);

        juce::MemoryBlock state;
        instance->getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        const auto* element = xml->getChildByName ("IComponent");
        ASSERT_NE (element, nullptr);
        juce::MemoryBlock saved;
        ASSERT_TRUE (saved.fromBase64Encoding (element->getAllSubText()));
        EXPECT_EQ (saved.toBase64Encoding(), component.toBase64Encoding());
    }
}

INSTANTIATE_TEST_SUITE_P (Vst3, DeliverableVst3ComponentState, testing::ValuesIn (componentStateCases),
                          [] (const testing::TestParamInfo<ComponentStateCase>& info)
                          { return std::string (info.param.name); });

// A damaged project as a fuzzer makes one: valid component states with bytes overwritten,
// fields set to extreme values and the end cut off.
TEST (DeliverableVst3MutatedComponentState, IsReadSafely)
{
    HostedDeliverable deliverable (HostedDeliverable::Format::vst3);
    ASSERT_EQ (deliverable.getDescriptions().size(), 1);
    juce::String error;
    auto instance = deliverable.createInstance (48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    const auto seed = 9001u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 random (seed);

    const auto component = wrapperLayout (componentValues);
    const juce::MemoryBlock originals[] = {
        component,
        presetFile (component, (juce::int64) presetHeaderSize, (juce::int64) component.getSize()),
    };
    const juce::int64 extremes[] = { 0, -1, 1, 8, 160, 0x7fffffff, std::numeric_limits<juce::int32>::min(),
                                     std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min() };

    for (int round = 0; round < 600; ++round)
    {
        auto bytes = originals[random() % std::size (originals)];
        const auto numMutations = 1 + (int) (random() % 4);

        for (int m = 0; m < numMutations && bytes.getSize() > 8; ++m)
        {
            const auto position = (size_t) (random() % (bytes.getSize() - 8));

            switch (random() % 4)
            {
                case 0: bytes[position] = (char) (random() % 256); break;
                case 1:
                {
                    const auto value = extremes[random() % std::size (extremes)];
                    const auto field = (juce::int32) value;
                    bytes.copyFrom (&field, (int) position, 4);
                    break;
                }
                case 2:
                {
                    const auto value = extremes[random() % std::size (extremes)];
                    bytes.copyFrom (&value, (int) position, 8);
                    break;
                }
                default: bytes.setSize (position + 1); break;
            }
        }

        const auto state = plugin_state::wrapComponentStateAsVst3HostState (bytes);
        instance->setStateInformation (state.getData(), (int) state.getSize());

        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        const auto unwrapped = plugin_state::unwrapVst3HostState (saved);
        ASSERT_EQ (unwrapped.error, "") << "round " << round;
        ASSERT_TRUE (plugin_state::readProcessorChunk (unwrapped.content.getData(), unwrapped.content.getSize()).has_value())
            << "round " << round;
    }

    HostedDeliverable::destroyInstance (std::move (instance));
}

//==============================================================================
// The chunk calls of the VST2 interface, made on the instance's dispatcher as a host makes them.
class Vst2ChunkTest : public HostedInstanceTest<>
{
protected:
    void SetUp() override { createInstance (HostedDeliverable::Format::vst2); }

    juce::pointer_sized_int dispatch (int opcode, int index, juce::pointer_sized_int value, void* ptr)
    {
        return juce::VSTPluginFormat::dispatcher (instance.get(), opcode, index, value, ptr, 0.0f);
    }

    // effGetChunk: the plug-in's own chunk memory and its size.
    std::pair<void*, size_t> getChunk (int index)
    {
        void* data = nullptr;
        const auto size = dispatch (Vst2::effGetChunk, index, 0, &data);
        return { data, size > 0 && data != nullptr ? (size_t) size : 0 };
    }

    void setChunk (int index, juce::pointer_sized_int size, void* data) { dispatch (Vst2::effSetChunk, index, size, data); }

    // The text of the processor's chunk that the instance gives now (the whole state).
    juce::String currentText()
    {
        const auto [data, size] = getChunk (0);
        const auto chunk = plugin_state::readProcessorChunk (data, size);
        return chunk.has_value() ? chunk->first : juce::String();
    }
};

struct ChunkKind
{
    const char* name;
    int index; // effGetChunk / effSetChunk index: 0 the bank, otherwise the current program
};

void PrintTo (const ChunkKind& kind, std::ostream* os) { *os << kind.name; }

class DeliverableVst2OwnChunk : public Vst2ChunkTest,
                                public testing::WithParamInterface<ChunkKind>
{
};

// An undo or an A/B compare may hand back the very chunk that effGetChunk just gave.
TEST_P (DeliverableVst2OwnChunk, HandedBackRestoresItsState)
{
    const auto index = GetParam().index;
    auto first = plugin_state::makeProcessorChunk (chunkTextFor (componentValues));
    setChunk (index, (juce::pointer_sized_int) first.getSize(), first.getData());
    ASSERT_EQ (currentText(), chunkTextFor (componentValues));

    const auto [own, size] = getChunk (index);
    const auto given = plugin_state::readProcessorChunk (own, size);
    ASSERT_TRUE (given.has_value());
    ASSERT_EQ (given->first, chunkTextFor (componentValues));

    // Between a host's effGetChunk and its effSetChunk the state changes through the editor,
    // which this host cannot drive. It puts the other state into the chunk memory instead (a
    // host would not write there): the instance then holds one state and the chunk another,
    // as in the host's case, and the plug-in reads the same memory.
    const auto other = plugin_state::makeProcessorChunk (chunkTextFor (restoreValues));
    ASSERT_EQ (other.getSize(), size);
    std::memcpy (own, other.getData(), size);

    setChunk (index, (juce::pointer_sized_int) size, own);
    EXPECT_EQ (currentText(), chunkTextFor (restoreValues));
}

INSTANTIATE_TEST_SUITE_P (Vst2, DeliverableVst2OwnChunk,
                          testing::Values (ChunkKind { "Bank", 0 }, ChunkKind { "Program", 1 }),
                          [] (const testing::TestParamInfo<ChunkKind>& info) { return std::string (info.param.name); });

// A host may read the chunk of its last effGetChunk later, as a background save does, and may
// hand it back and read it again. While an editor is open the wrapper's housekeeping timer runs
// (four times a second, driven by the editor's idle calls); it must leave the chunk alone.
using DeliverableVst2ChunkWithEditor = Vst2ChunkTest;

TEST_F (DeliverableVst2ChunkWithEditor, StaysAsGivenUntilTheNextGetChunk)
{
    auto first = plugin_state::makeProcessorChunk (chunkTextFor (componentValues));
    setChunk (0, (juce::pointer_sized_int) first.getSize(), first.getData());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    HostWindow window;
    window.attach (*editor);
    testing_support::pumpMessages (200);

    const auto [own, size] = getChunk (0);
    ASSERT_EQ (size, first.getSize());
    const juce::MemoryBlock given (own, size);
    ASSERT_TRUE (given == first);

    // Well past the 2 s after which JUCE's timer freed the chunk.
    for (int i = 0; i < 30; ++i)
    {
        dispatch (Vst2::effEditIdle, 0, 0, nullptr);
        testing_support::pumpMessages (100);
    }

    EXPECT_TRUE (juce::MemoryBlock (own, size) == given) << "the chunk changed while the editor was open";

    setChunk (0, (juce::pointer_sized_int) size, own);
    EXPECT_TRUE (juce::MemoryBlock (own, size) == given) << "the chunk changed when it was handed back";
    EXPECT_EQ (currentText(), chunkTextFor (componentValues));

    window.detach();
    editor.reset();
    testing_support::pumpMessages (100);
}

struct ChunkSizeCase
{
    const char* name;
    juce::int64 sizeAbove; // the size the host gives, less the chunk's true size
    bool restores;
};

void PrintTo (const ChunkSizeCase& c, std::ostream* os) { *os << c.name; }

constexpr juce::int64 twoToThe32 = (juce::int64) 1 << 32;

// Sizes that are not an int32: not one of them may be read as its low 32 bits.
const ChunkSizeCase chunkSizeCases[] = {
    { "TrueSize", 0, true },
    { "NegativeWithTheTrueSizeInItsLow32Bits", -twoToThe32, false },
    { "AboveInt32WithTheTrueSizeInItsLow32Bits", twoToThe32, false },
    { "MostNegativeWithTheTrueSizeInItsLow32Bits", std::numeric_limits<juce::int64>::min(), false },
};

class DeliverableVst2ChunkSize : public Vst2ChunkTest,
                                 public testing::WithParamInterface<ChunkSizeCase>
{
};

TEST_P (DeliverableVst2ChunkSize, IsTakenOnlyWhenItIsAnInt32)
{
    for (const auto& kind : { ChunkKind { "Bank", 0 }, ChunkKind { "Program", 1 } })
    {
        SCOPED_TRACE (kind.name);
        auto first = plugin_state::makeProcessorChunk (chunkTextFor (componentValues));
        setChunk (kind.index, (juce::pointer_sized_int) first.getSize(), first.getData());
        ASSERT_EQ (currentText(), chunkTextFor (componentValues));

        auto other = plugin_state::makeProcessorChunk (chunkTextFor (restoreValues));
        const auto size = (juce::int64) other.getSize() + GetParam().sizeAbove;
        setChunk (kind.index, (juce::pointer_sized_int) size, other.getData());
        EXPECT_EQ (currentText(), chunkTextFor (GetParam().restores ? restoreValues : componentValues));
    }
}

INSTANTIATE_TEST_SUITE_P (Vst2, DeliverableVst2ChunkSize, testing::ValuesIn (chunkSizeCases),
                          [] (const testing::TestParamInfo<ChunkSizeCase>& info) { return std::string (info.param.name); });
} // namespace
