// The plug-in's state as a host saves and restores it through each deliverable.

#include "HostedDeliverable.h"
#include "PluginStateBytes.h"

#include <gtest/gtest.h>

#include <random>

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

INSTANTIATE_TEST_SUITE_P (Deliverables, DeliverableState,
                          testing::Values (HostedDeliverable::Format::vst2, HostedDeliverable::Format::vst3),
                          [] (const testing::TestParamInfo<HostedDeliverable::Format>& info)
                          { return std::string (isVst2 (info.param) ? "VST2" : "VST3"); });
} // namespace
