// The VST3 deliverable's component state read from and written to host streams through the raw
// VST3 interface: streams that answer in pieces or report a wrong size, faulty streams, states the
// plug-in refuses, a .vstpreset file whose chunk list names one chunk many times, and a stream far
// larger than any state.

#include "HostedInstanceTest.h"
#include "PluginStateBytes.h"
#include "RawVst3.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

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
const SettingsValues otherValues { "2,3,4,5,0,1", "1", "1", "0" };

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

// The component state exactly as the wrapper saves it: 'VstW' header, bank record, and the chunk
// followed by JUCE's private data (the bypass flag).
juce::MemoryBlock wrapperStateFor (const juce::MemoryBlock& chunk, bool bypassed)
{
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream privateData;
    tree.writeToStream (privateData);

    juce::MemoryOutputStream content;
    content << chunk;
    content.writeInt64 (0);
    content << privateData.getMemoryBlock();
    content.writeInt64 ((int64) privateData.getDataSize());
    content << "JUCEPrivateData";

    juce::MemoryOutputStream out;
    out.write ("VstW", 4);
    out.writeIntBigEndian (8);
    out.writeIntBigEndian (1);
    out.writeIntBigEndian (bypassed ? 1 : 0);
    out.write ("CcnK", 4);
    out.writeIntBigEndian ((int) (160 - 8 + content.getDataSize()));
    out.write ("FBCh", 4);
    out.writeIntBigEndian (2);
    out.writeIntBigEndian (vst2UniqueId);
    out.writeIntBigEndian (versionCode);
    out.writeIntBigEndian (0);
    out.writeRepeatedByte (0, 128);
    out.writeIntBigEndian ((int) content.getDataSize());
    out << content.getMemoryBlock();
    return out.getMemoryBlock();
}

// A host stream that takes what the plug-in writes, in pieces of at most maxPiece bytes (0: as many
// as asked), up to a fault after faultAfter bytes. Reads are refused.
class WriteStream : public Steinberg::IBStream
{
public:
    enum class Fault
    {
        none,
        takesNothing, // answers kResultOk and takes 0 bytes
        error, // answers kResultFalse and takes 0 bytes
        countBeyondTheAsked, // takes what was asked and reports a byte more
        negativeCount, // takes what was asked and reports -1
        countLeftUntouched // takes what was asked, answers kResultOk and never writes the count
    };

    WriteStream (int32 maxPieceToTake = 0, Fault faultToMake = Fault::none, int64 faultAfterBytes = 0)
        : maxPiece (maxPieceToTake), fault (faultToMake), faultAfter (faultAfterBytes) {}

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown_iid) || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream_iid))
        {
            *obj = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the test's stack, longer than the plug-in's use of it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;

        return Steinberg::kResultFalse;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        int32 numTaken = maxPiece > 0 ? juce::jmin (numBytes, maxPiece) : numBytes;
        auto result = Steinberg::kResultOk;

        if (fault != Fault::none && (int64) written.getDataSize() >= faultAfter)
        {
            if (fault == Fault::takesNothing || fault == Fault::error)
                numTaken = 0;

            if (fault == Fault::error)
                result = Steinberg::kResultFalse;
        }

        written.write (buffer, (size_t) juce::jmax (0, numTaken));

        if (numBytesWritten == nullptr || fault == Fault::countLeftUntouched)
            return result;

        if (fault == Fault::countBeyondTheAsked && (int64) written.getDataSize() > faultAfter)
            *numBytesWritten = numBytes + 1;
        else if (fault == Fault::negativeCount && (int64) written.getDataSize() > faultAfter)
            *numBytesWritten = -1;
        else
            *numBytesWritten = numTaken;

        return result;
    }

    tresult PLUGIN_API seek (int64, int32, int64*) override { return Steinberg::kResultFalse; }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;

        *pos = (int64) written.getDataSize();
        return Steinberg::kResultOk;
    }

    juce::MemoryBlock getWritten() const { return written.getMemoryBlock(); }

private:
    const int32 maxPiece;
    const Fault fault;
    const int64 faultAfter;
    juce::MemoryOutputStream written;
};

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

    // The component state the instance saves now, as JUCE's host keeps it.
    juce::MemoryBlock savedComponentState()
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        juce::MemoryBlock component;

        if (xml == nullptr || ! component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {})))
            ADD_FAILURE() << "no component state in the host state";

        return component;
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
    beyondTheAsked, // one read in the middle reports a byte more than asked (and gives what was asked)
    zero // one read in the middle gives nothing: the stream ends there for the plug-in
};

struct StreamShape
{
    bool sizeable = true; // offers ISizeableStream
    int32 maxPiece = 0; // the most bytes one read gives; 0 for as many as asked
    double reportedSizeFactor = 1.0; // getStreamSize reports the size times this
    bool sizeKnown = true; // getStreamSize answers kResultOk
    CountFault fault = CountFault::none;
    bool errorBeyondTheEnd = false; // a read that asks for more than is left answers kResultFalse and gives nothing
};

// A host stream over the state's bytes with the given shape.
class ShapedStream : public raw_vst3::MemoryReadStream
{
public:
    ShapedStream (juce::MemoryBlock content, StreamShape s)
        : MemoryReadStream (content, s.sizeable), shape (s), size ((int64) content.getSize()) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto refuses = (shape.errorBeyondTheEnd && numBytes > size - getNumBytesGiven())
                             || (shape.fault == CountFault::zero && ! faulted && getNumBytesGiven() >= size / 2);

        if (refuses)
        {
            faulted = shape.fault == CountFault::zero;

            if (numBytesRead != nullptr)
                *numBytesRead = 0;

            return shape.errorBeyondTheEnd ? Steinberg::kResultFalse : Steinberg::kResultOk;
        }

        const auto numToGive = shape.maxPiece > 0 ? juce::jmin (numBytes, shape.maxPiece) : numBytes;
        int32 numGiven = 0;
        const auto result = MemoryReadStream::read (buffer, numToGive, &numGiven);

        if ((shape.fault == CountFault::negative || shape.fault == CountFault::beyondTheAsked) && ! faulted && getNumBytesGiven() >= size / 2)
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
    { "ZeroCountAtHalfInPiecesOf64Bytes", makeShape ([] (auto& s) { s.fault = CountFault::zero; s.maxPiece = 64; }), false },
    { "NotSizeableZeroCountAtHalfInPiecesOf100Bytes", makeShape ([] (auto& s) { s.sizeable = false; s.fault = CountFault::zero; s.maxPiece = 100; }), false },
    { "ErrorForReadsBeyondTheEnd", makeShape ([] (auto& s) { s.errorBeyondTheEnd = true; }), true },
    { "ErrorForReadsBeyondTheEndInPiecesOf100Bytes", makeShape ([] (auto& s) { s.errorBeyondTheEnd = true; s.maxPiece = 100; }), true },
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
// States the plug-in refuses, read whole from a plain stream: setState answers kResultFalse and the
// instance keeps its state, bypass flag included.
juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t numBytes)
{
    return juce::MemoryBlock (block.getData(), juce::jmin (numBytes, block.getSize()));
}

juce::MemoryBlock savedStreamState (bool bypassed = false)
{
    return wrapperStateFor (plugin_state::makeProcessorChunk (chunkTextFor (streamValues)), bypassed);
}

struct RefusedStateCase
{
    const char* name;
    std::function<juce::MemoryBlock()> makeState;
};

void PrintTo (const RefusedStateCase& c, std::ostream* os) { *os << c.name; }

const RefusedStateCase refusedStateCases[] = {
    { "CutToHalf", [] { const auto state = savedStreamState(); return firstBytes (state, state.getSize() / 2); } },
    { "CutInsideTheChunk", [] { return firstBytes (savedStreamState(), 16 + 160 + 100); } },
    { "CutBeforeItsLastByte", [] { const auto state = savedStreamState(); return firstBytes (state, state.getSize() - 1); } },
    { "CutInsideTheBankRecord", [] { return firstBytes (savedStreamState(), 16 + 100); } },
    { "GarbageOfTheSameSize", []
      {
          std::mt19937 random (2024u);
          juce::MemoryBlock garbage (savedStreamState().getSize());

          for (size_t i = 0; i < garbage.getSize(); ++i)
              garbage[i] = (char) (random() % 256);

          return garbage;
      } },
    { "ChunkOfAnotherMagicWithBypassOn", []
      {
          auto chunk = plugin_state::makeProcessorChunk (chunkTextFor (streamValues));
          chunk[0] = (char) (chunk[0] ^ 0x01);
          return wrapperStateFor (chunk, true);
      } },
    { "ChunkOfZeroLengthWithBypassOn", []
      {
          auto chunk = plugin_state::makeProcessorChunk (chunkTextFor (streamValues));
          const juce::uint32 zero = 0;
          chunk.copyFrom (&zero, 4, 4);
          return wrapperStateFor (chunk, true);
      } },
    { "PresetFileWithoutComponentChunk", []
      {
          const auto component = savedStreamState();
          juce::MemoryOutputStream out;
          out.write ("VST3", 4);
          out.writeInt (1);
          out.writeRepeatedByte ('A', 32);
          out.writeInt64 (48 + (int64) component.getSize());
          out << component;
          out.write ("List", 4);
          out.writeInt (1);
          out.write ("Cont", 4);
          out.writeInt64 (48);
          out.writeInt64 ((int64) component.getSize());
          return out.getMemoryBlock();
      } },
};

class DeliverableVst3RefusedState : public Vst3StreamStateTest,
                                    public testing::WithParamInterface<RefusedStateCase>
{
};

TEST_P (DeliverableVst3RefusedState, AnswersFalseAndKeepsTheState)
{
    const auto before = savedComponentState();
    raw_vst3::MemoryReadStream stream (GetParam().makeState());

    EXPECT_EQ (component->setState (&stream), Steinberg::kResultFalse);
    EXPECT_EQ (savedChunkText(), chunkTextFor (previousValues));
    EXPECT_EQ (savedComponentState().toBase64Encoding(), before.toBase64Encoding()) << "the bypass flag and the rest of the state";
}

INSTANTIATE_TEST_SUITE_P (Vst3, DeliverableVst3RefusedState, testing::ValuesIn (refusedStateCases),
                          [] (const testing::TestParamInfo<RefusedStateCase>& info)
                          { return std::string (info.param.name); });

// The whole state the refused cases start from is taken, bypass flag included.
using DeliverableVst3WholeState = Vst3StreamStateTest;

TEST_F (DeliverableVst3WholeState, IsTakenWithItsBypassFlag)
{
    const auto state = savedStreamState (true);
    raw_vst3::MemoryReadStream stream (state);

    EXPECT_EQ (component->setState (&stream), Steinberg::kResultTrue);
    EXPECT_EQ (savedComponentState().toBase64Encoding(), state.toBase64Encoding());
}

//==============================================================================
// getState into host streams that take the bytes in pieces or stop taking them.
struct WriteCase
{
    const char* name;
    int32 maxPiece;
    WriteStream::Fault fault;
    bool writesWholeState; // true: kResultOk and every byte; false: kResultFalse
};

void PrintTo (const WriteCase& c, std::ostream* os) { *os << c.name; }

const WriteCase writeCases[] = {
    { "WholeInOneWrite", 0, WriteStream::Fault::none, true },
    { "PiecesOf64Bytes", 64, WriteStream::Fault::none, true },
    { "PiecesOf3Bytes", 3, WriteStream::Fault::none, true },
    { "TakesNothingAfter100Bytes", 0, WriteStream::Fault::takesNothing, false },
    { "TakesNothingAfter100BytesInPiecesOf64Bytes", 64, WriteStream::Fault::takesNothing, false },
    { "ErrorAfter100Bytes", 64, WriteStream::Fault::error, false },
    { "CountBeyondTheAskedAfter100Bytes", 64, WriteStream::Fault::countBeyondTheAsked, false },
    { "NegativeCountAfter100Bytes", 64, WriteStream::Fault::negativeCount, false },
    { "CountNeverFilled", 0, WriteStream::Fault::countLeftUntouched, true },
};

class DeliverableVst3SavedState : public Vst3StreamStateTest,
                                  public testing::WithParamInterface<WriteCase>
{
};

TEST_P (DeliverableVst3SavedState, IsWrittenWholeOrFails)
{
    const auto& c = GetParam();
    const auto expected = savedComponentState();
    ASSERT_GT (expected.getSize(), (size_t) 200);

    WriteStream stream (c.maxPiece, c.fault, 100);
    const auto result = component->getState (&stream);

    if (c.writesWholeState)
    {
        EXPECT_EQ (result, Steinberg::kResultOk);
        EXPECT_EQ (stream.getWritten().toBase64Encoding(), expected.toBase64Encoding());

        // What the stream took loads again the same, over other values.
        raw_vst3::MemoryReadStream other (componentStateFor (plugin_state::makeProcessorChunk (chunkTextFor (otherValues))));
        ASSERT_EQ (component->setState (&other), Steinberg::kResultTrue);
        ASSERT_EQ (savedChunkText(), chunkTextFor (otherValues));
        raw_vst3::MemoryReadStream saved (stream.getWritten());
        EXPECT_EQ (component->setState (&saved), Steinberg::kResultTrue);
        EXPECT_EQ (savedChunkText(), chunkTextFor (previousValues));
    }
    else
    {
        EXPECT_EQ (result, Steinberg::kResultFalse);
    }
}

INSTANTIATE_TEST_SUITE_P (Vst3, DeliverableVst3SavedState, testing::ValuesIn (writeCases),
                          [] (const testing::TestParamInfo<WriteCase>& info)
                          { return std::string (info.param.name); });

//==============================================================================
using DeliverableVst3PresetFile = Vst3StreamStateTest;

// A .vstpreset file whose chunk list names one large component chunk in its first entry and
// another in each of the many entries after it: only the first "Comp" chunk is loaded, once.
TEST_F (DeliverableVst3PresetFile, ChunkListNamingOneChunkManyTimesLoadsIt)
{
    constexpr int numEntries = 10000;
    constexpr int64 headerSize = 48;
    const auto componentState = componentStateFor (paddedChunk (streamValues, 64 * 1024));
    const auto laterState = componentStateFor (paddedChunk (otherValues, 64 * 1024));
    const auto laterOffset = headerSize + (int64) componentState.getSize();

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.writeRepeatedByte ('A', 32);
    out.writeInt64 (laterOffset + (int64) laterState.getSize());
    out << componentState;
    out << laterState;
    out.write ("List", 4);
    out.writeInt (numEntries);

    for (int i = 0; i < numEntries; ++i)
    {
        out.write ("Comp", 4);
        out.writeInt64 (i == 0 ? headerSize : laterOffset);
        out.writeInt64 ((int64) (i == 0 ? componentState : laterState).getSize());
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
