// The VST3 deliverable's component state read from host streams through the raw VST3 interface:
// streams that answer in pieces or report a wrong size, faulty streams, a .vstpreset file whose
// chunk list names one chunk many times, and a stream far larger than any state.

#include "HostedInstanceTest.h"
#include "PluginStateBytes.h"
#include "RawVst3.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Steinberg::int32;
using Steinberg::int64;
using Steinberg::tresult;

constexpr juce::int32 vst2UniqueId = 0x4C6E7672; // 'Lnvr'
constexpr juce::int32 versionCode = 0x10600;

struct SettingsValues
{
    const char* channelMapping;
    const char* dawFollowTransport;
    const char* dawResetOnStop;
    const char* vespinConnected;
};

const SettingsValues previousValues { "1,0,3,2,5,4", "1", "0", "0" };
const SettingsValues streamValues { "4,5,0,1,2,3", "0", "1", "1" };

juce::String elementsFor (const SettingsValues& v)
{
    return juce::String ("\t<ChannelMapping>") + v.channelMapping + "</ChannelMapping>\n"
           + "\t<DawFollowTransport>" + v.dawFollowTransport + "</DawFollowTransport>\n"
           + "\t<DawResetOnStop>" + v.dawResetOnStop + "</DawResetOnStop>\n"
           + "\t<VespinConnected>" + v.vespinConnected + "</VespinConnected>\n";
}

// The text the processor writes for these values.
juce::String chunkTextFor (const SettingsValues& v)
{
    return "<root>\n" + elementsFor (v) + "</root>\n";
}

// A chunk of a sizeable project: an element the processor does not know pads it, ahead of the
// values, so that a state read in part loses them.
juce::MemoryBlock paddedChunk (const SettingsValues& v, int paddingBytes)
{
    return plugin_state::makeProcessorChunk ("<root>\n\t<Padding>" + juce::String::repeatedString ("x", paddingBytes)
                                             + "</Padding>\n" + elementsFor (v) + "</root>\n");
}

// The component state as the wrapper saves it: 'VstW' header, bank record and chunk.
juce::MemoryBlock componentStateFor (const juce::MemoryBlock& chunk)
{
    const auto hostState = plugin_state::wrapAsVst3HostState (chunk, vst2UniqueId, versionCode);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;

    if (xml == nullptr || ! component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {})))
        ADD_FAILURE() << "no component state in the host state";

    return component;
}

// A VST3 instance with its raw component, holding the previous values.
class Vst3StreamStateTest : public HostedInstanceTest<>
{
protected:
    void SetUp() override
    {
        createInstance (HostedDeliverable::Format::vst3);
        ASSERT_NE (instance, nullptr);
        component = raw_vst3::getComponent (*instance);
        ASSERT_NE (component, nullptr);

        raw_vst3::MemoryReadStream stream (componentStateFor (plugin_state::makeProcessorChunk (chunkTextFor (previousValues))));
        ASSERT_EQ (component->setState (&stream), Steinberg::kResultTrue);
        ASSERT_EQ (savedChunkText(), chunkTextFor (previousValues));
    }

    // The processor's chunk text in the state the instance saves now.
    juce::String savedChunkText()
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        const auto unwrapped = plugin_state::unwrapVst3HostState (state);
        EXPECT_EQ (unwrapped.error, "");
        const auto chunk = plugin_state::readProcessorChunk (unwrapped.content.getData(), unwrapped.content.getSize());
        return chunk.has_value() ? chunk->first : juce::String ("(no chunk)");
    }

    Steinberg::Vst::IComponent* component = nullptr;
};

//==============================================================================
enum class CountFault
{
    none,
    negative, // one read in the middle reports -5 bytes
    beyondTheAsked // one read in the middle reports a byte more than asked (and gives what was asked)
};

struct StreamShape
{
    bool sizeable = true; // offers ISizeableStream
    int32 maxPiece = 0; // the most bytes one read gives; 0 for as many as asked
    double reportedSizeFactor = 1.0; // getStreamSize reports the size times this
    bool sizeKnown = true; // getStreamSize answers kResultOk
    CountFault fault = CountFault::none;
};

// A host stream over the state's bytes with the given shape.
class ShapedStream : public raw_vst3::MemoryReadStream
{
public:
    ShapedStream (juce::MemoryBlock content, StreamShape s)
        : MemoryReadStream (content, s.sizeable), shape (s), size ((int64) content.getSize()) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto numToGive = shape.maxPiece > 0 ? juce::jmin (numBytes, shape.maxPiece) : numBytes;
        int32 numGiven = 0;
        const auto result = MemoryReadStream::read (buffer, numToGive, &numGiven);

        if (shape.fault != CountFault::none && ! faulted && getNumBytesGiven() >= size / 2)
        {
            faulted = true;
            numGiven = shape.fault == CountFault::negative ? -5 : numBytes + 1;
        }

        if (numBytesRead != nullptr)
            *numBytesRead = numGiven;

        return result;
    }

    tresult PLUGIN_API getStreamSize (int64& reported) override
    {
        reported = (int64) ((double) size * shape.reportedSizeFactor);
        return shape.sizeKnown ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }

private:
    const StreamShape shape;
    const int64 size;
    bool faulted = false;
};

struct StreamCase
{
    const char* name;
    StreamShape shape;
    bool restoresState; // true: the whole state, kResultTrue; false: kResultFalse and the previous state
};

void PrintTo (const StreamCase& c, std::ostream* os) { *os << c.name; }

StreamShape makeShape (std::function<void (StreamShape&)> change)
{
    StreamShape s;
    change (s);
    return s;
}

const StreamCase streamCases[] = {
    { "WholeInOneRead", {}, true },
    { "PiecesOf64Bytes", makeShape ([] (auto& s) { s.maxPiece = 64; }), true },
    { "PiecesOf100Bytes", makeShape ([] (auto& s) { s.maxPiece = 100; }), true },
    { "SizeReportedAsHalf", makeShape ([] (auto& s) { s.reportedSizeFactor = 0.5; }), true },
    { "SizeReportedAsHalfInPiecesOf100Bytes", makeShape ([] (auto& s) { s.reportedSizeFactor = 0.5; s.maxPiece = 100; }), true },
    { "SizeReportedAsDouble", makeShape ([] (auto& s) { s.reportedSizeFactor = 2.0; }), true },
    { "SizeReportedAsZero", makeShape ([] (auto& s) { s.reportedSizeFactor = 0.0; }), true },
    { "SizeUnknown", makeShape ([] (auto& s) { s.sizeKnown = false; }), true },
    { "NotSizeable", makeShape ([] (auto& s) { s.sizeable = false; }), true },
    { "NotSizeableInPiecesOf100Bytes", makeShape ([] (auto& s) { s.sizeable = false; s.maxPiece = 100; }), true },
    { "NegativeCount", makeShape ([] (auto& s) { s.fault = CountFault::negative; }), false },
    { "NegativeCountInPiecesOf64Bytes", makeShape ([] (auto& s) { s.fault = CountFault::negative; s.maxPiece = 64; }), false },
    { "CountBeyondTheAsked", makeShape ([] (auto& s) { s.fault = CountFault::beyondTheAsked; }), false },
    { "NotSizeableNegativeCount", makeShape ([] (auto& s) { s.sizeable = false; s.fault = CountFault::negative; s.maxPiece = 100; }), false },
    { "NotSizeableCountBeyondTheAsked", makeShape ([] (auto& s) { s.sizeable = false; s.fault = CountFault::beyondTheAsked; s.maxPiece = 100; }), false },
};

class DeliverableVst3StreamState : public Vst3StreamStateTest,
                                   public testing::WithParamInterface<StreamCase>
{
};

TEST_P (DeliverableVst3StreamState, IsReadWholeOrRefused)
{
    const auto state = componentStateFor (paddedChunk (streamValues, 64 * 1024));
    ShapedStream stream (state, GetParam().shape);
    const auto result = component->setState (&stream);

    if (GetParam().restoresState)
    {
        EXPECT_EQ (result, Steinberg::kResultTrue);
        EXPECT_EQ (savedChunkText(), chunkTextFor (streamValues));
    }
    else
    {
        EXPECT_EQ (result, Steinberg::kResultFalse);
        EXPECT_EQ (savedChunkText(), chunkTextFor (previousValues));
    }
}

INSTANTIATE_TEST_SUITE_P (Vst3, DeliverableVst3StreamState, testing::ValuesIn (streamCases),
                          [] (const testing::TestParamInfo<StreamCase>& info)
                          { return std::string (info.param.name); });

using DeliverableVst3EmptyStream = Vst3StreamStateTest;

TEST_F (DeliverableVst3EmptyStream, IsRefused)
{
    raw_vst3::MemoryReadStream stream ({});
    EXPECT_EQ (component->setState (&stream), Steinberg::kResultFalse);
    EXPECT_EQ (savedChunkText(), chunkTextFor (previousValues));
}

//==============================================================================
using DeliverableVst3PresetFile = Vst3StreamStateTest;

// A .vstpreset file whose chunk list names the one component chunk in every entry.
TEST_F (DeliverableVst3PresetFile, ChunkListNamingOneChunkManyTimesLoadsIt)
{
    constexpr int numEntries = 10000;
    constexpr int64 headerSize = 48;
    const auto componentState = componentStateFor (paddedChunk (streamValues, 64 * 1024));

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.writeRepeatedByte ('A', 32);
    out.writeInt64 (headerSize + (int64) componentState.getSize());
    out << componentState;
    out.write ("List", 4);
    out.writeInt (numEntries);

    for (int i = 0; i < numEntries; ++i)
    {
        out.write ("Comp", 4);
        out.writeInt64 (headerSize);
        out.writeInt64 ((int64) componentState.getSize());
    }

    raw_vst3::MemoryReadStream stream (out.getMemoryBlock());
    EXPECT_EQ (component->setState (&stream), Steinberg::kResultTrue);
    EXPECT_EQ (savedChunkText(), chunkTextFor (streamValues));
}

//==============================================================================
// A valid state of the given size, made as it is read: a chunk padded with 'x' up to the size.
class LargeStateStream : public raw_vst3::ReadStream
{
public:
    LargeStateStream (int64 totalSize, bool offersSize)
        : ReadStream (offersSize), size (totalSize)
    {
        const juce::String tail ("</Padding>\n" + elementsFor (streamValues) + "</root>\n");
        const auto chunkSize = size - 16 - 160;

        // The chunk's header and text start, within the component state's headers.
        const juce::String textStart ("<root>\n\t<Padding>");
        const auto textLength = chunkSize - 9;
        const auto headers = componentStateFor (plugin_state::makeProcessorChunk (textStart));
        head.append (headers.getData(), headers.getSize() - 1);
        setBigEndian (16 + 4, (juce::int32) (160 - 8 + chunkSize));
        setBigEndian (16 + 156, (juce::int32) chunkSize);
        const auto lengthField = juce::ByteOrder::swapIfBigEndian ((juce::uint32) textLength);
        head.copyFrom (&lengthField, 16 + 160 + 4, 4);

        end.append (tail.toRawUTF8(), tail.getNumBytesAsUTF8());
        end.append ("", 1);
    }

protected:
    int64 getContentSize() const override { return size; }

    void copyContent (int64 position, char* destination, int32 numBytes) const override
    {
        for (int32 i = 0; i < numBytes; ++i)
            destination[i] = byteAt (position + i);
    }

private:
    void setBigEndian (int offset, juce::int32 value)
    {
        const auto stored = juce::ByteOrder::swapIfLittleEndian ((juce::uint32) value);
        head.copyFrom (&stored, offset, 4);
    }

    char byteAt (int64 position) const
    {
        if (position < (int64) head.getSize())
            return head[(size_t) position];

        const auto fromEnd = size - position;

        if (fromEnd <= (int64) end.getSize())
            return end[end.getSize() - (size_t) fromEnd];

        return 'x';
    }

    const int64 size;
    juce::MemoryBlock head, end;
};

using DeliverableVst3OversizedStream = Vst3StreamStateTest;

// Far more than any state the processor takes: refused after reading a bounded part of it.
TEST_F (DeliverableVst3OversizedStream, IsRefusedWithoutReadingItAll)
{
    constexpr int64 streamSize = 64 * 1024 * 1024;
    constexpr int64 mostBytesRead = 4 * 1024 * 1024;

    for (const auto sizeable : { true, false })
    {
        SCOPED_TRACE (sizeable ? "sizeable" : "not sizeable");
        LargeStateStream stream (streamSize, sizeable);
        EXPECT_EQ (component->setState (&stream), Steinberg::kResultFalse);
        EXPECT_LE (stream.getNumBytesGiven(), mostBytesRead);
        EXPECT_EQ (savedChunkText(), chunkTextFor (previousValues));
    }
}

// The same stream, small enough for a state, is read: the test's stream itself is valid.
TEST_F (DeliverableVst3OversizedStream, SameLayoutOfOrdinarySizeIsRead)
{
    LargeStateStream stream (256 * 1024, true);
    EXPECT_EQ (component->setState (&stream), Steinberg::kResultTrue);
    EXPECT_EQ (savedChunkText(), chunkTextFor (streamValues));
}
} // namespace
