/*
 * Tests how the audio processor writes and reads its state chunk. The chunk is an 8-byte header (a
 * magic number and a text length, each a little-endian 32-bit word), then the XML text, then a
 * final zero. makeChunk builds chunks with any magic, length and ending. Values and allCommitted
 * capture the four saved values and check each against its committed copy. The cases cover: the
 * exact bytes a new instance writes; round trips; chunks read despite extra, missing, repeated or
 * ill-formed content; chunks refused without touching anything; mapping lengths; the
 * routing-restore flag; and the size limit, where a chunk is taken only if the chunk written
 * afterwards would be taken again.
 */
#include "core/PalvexAudioProcessor.h"
#include "core/StateChunk.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <random>

namespace
{
// The text a freshly built processor writes: tab indents, one element per line, the identity
// mapping and every flag off.
const char* const newInstanceText = "<root>\n"
                                    "\t<ChannelMapping>0,1,2,3,4,5</ChannelMapping>\n"
                                    "\t<DawFollowTransport>0</DawFollowTransport>\n"
                                    "\t<DawResetOnStop>0</DawResetOnStop>\n"
                                    "\t<VespinConnected>0</VespinConnected>\n"
                                    "</root>\n";

/** A chunk around the given text; without a declared length the length field is the text's own. */
juce::MemoryBlock makeChunk (const std::string& text,
                             std::optional<int> declaredLength = {},
                             bool withFinalZero = true,
                             juce::uint32 magic = stateChunkMagic)
{
    juce::MemoryBlock block;
    // Converts both words to little-endian, so the header bytes are the same on any platform.
    const auto header = [&] (juce::uint32 m, int length)
    {
        const juce::uint32 fields[] = { juce::ByteOrder::swapIfBigEndian (m),
                                        juce::ByteOrder::swapIfBigEndian ((juce::uint32) length) };
        block.append (fields, sizeof (fields));
    };

    // By default the length field is the text size, excluding the final zero. Tests pass other
    // values to probe clipping and refusal.
    header (magic, declaredLength.value_or ((int) text.size()));
    block.append (text.data(), text.size());

    // Written chunks end in a zero byte. Leaving it out lets tests check chunks that stop right at
    // the text.
    if (withFinalZero)
        block.append ("", 1);

    return block;
}

// Goes through the host entry point, which returns nothing. Tests that need the taken-or-refused
// answer call loadState instead.
void load (PalvexAudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

std::vector<int> mappingOf (PalvexAudioProcessor& processor)
{
    return { processor.channelMapping.begin(), processor.channelMapping.end() };
}

/** The four values as they stand, and whether each equals its committed copy. */
struct Values
{
    std::vector<int> mapping;
    bool follow, reset, vespin;

    // Reads the current, possibly uncommitted values. routingEngaged is the value the chunk stores
    // under VespinConnected.
    static Values of (PalvexAudioProcessor& p)
    {
        return { mappingOf (p), p.dawFollowTransport.getValue(), p.dawResetOnStop.getValue(), p.routingEngaged.getValue() };
    }

    bool operator== (const Values& other) const
    {
        return mapping == other.mapping && follow == other.follow && reset == other.reset && vespin == other.vespin;
    }
};

// A taken chunk commits every value, so this holds after each successful load and stays false
// after a refused one that follows uncommitted edits.
bool allCommitted (PalvexAudioProcessor& p)
{
    return p.channelMapping.getCommittedValues() == mappingOf (p)
        && p.dawFollowTransport.getCommittedValue() == p.dawFollowTransport.getValue()
        && p.dawResetOnStop.getCommittedValue() == p.dawResetOnStop.getValue()
        && p.routingEngaged.getCommittedValue() == p.routingEngaged.getValue();
}

// Used by GoogleTest to print Values in failure messages.
std::ostream& operator<< (std::ostream& stream, const Values& v)
{
    stream << "mapping {";

    for (auto entry : v.mapping)
        stream << entry << ' ';

    return stream << "} follow " << v.follow << " reset " << v.reset << " vespin " << v.vespin;
}

// The values that newInstanceText loads as.
const Values newInstanceValues { { 0, 1, 2, 3, 4, 5 }, false, false, false };
} // namespace

//==============================================================================
TEST (StateChunk, NewInstanceWritesThe188ByteExample)
{
    PalvexAudioProcessor processor;
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    // 188 bytes = 8 header bytes + 179 text bytes + the final zero.
    ASSERT_EQ (chunk.getSize(), 188u);

    const auto* bytes = static_cast<const unsigned char*> (chunk.getData());
    // Compared byte by byte, which pins down the magic and the length exactly as they lie in
    // memory.
    const unsigned char header[] = { 0xF5, 0xDE, 0xCE, 0x02, 0xB3, 0x00, 0x00, 0x00 };

    for (size_t i = 0; i < sizeof (header); ++i)
        EXPECT_EQ (bytes[i], header[i]) << "byte " << i;

    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes + 8), 179), newInstanceText);
    EXPECT_EQ (bytes[187], 0);
}

TEST (StateChunk, WriteOverwritesWholeDestination)
{
    PalvexAudioProcessor processor;
    // A 1000-byte destination filled with 0xAA. The written chunk must replace all of it, not just
    // its first 188 bytes.
    juce::MemoryBlock chunk (1000, true);
    chunk.fillWith (0xAA);
    processor.getStateInformation (chunk);

    EXPECT_EQ (chunk, makeChunk (newInstanceText));
}

TEST (StateChunk, RoundTripRestoresAllValuesByteForByte)
{
    PalvexAudioProcessor source;
    source.channelMapping.setValues ({ 5, 3, 1, 0, 2, 4 });
    source.dawFollowTransport.setValue (true);
    source.dawResetOnStop.setValue (true);
    source.routingEngaged.setValue (true);

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    PalvexAudioProcessor restored;
    load (restored, chunk);

    EXPECT_EQ (Values::of (restored), (Values { { 5, 3, 1, 0, 2, 4 }, true, true, true }));
    EXPECT_TRUE (allCommitted (restored));
    // The loaded VespinConnected of 1 leaves a routing restore pending.
    EXPECT_TRUE (restored.isRoutingRestorePending());

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // Writing the restored state gives identical bytes, so the written form survives a load
    // unchanged.
    EXPECT_EQ (again, chunk);
}

TEST (StateChunk, RoundTripOfMixedFlags)
{
    PalvexAudioProcessor source;
    source.dawResetOnStop.setValue (true);

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    PalvexAudioProcessor restored;
    // These values, set before the load, must be overwritten by the chunk's zeros.
    restored.dawFollowTransport.setValue (true);
    restored.routingEngaged.setValue (true);
    load (restored, chunk);

    EXPECT_EQ (Values::of (restored), (Values { { 0, 1, 2, 3, 4, 5 }, false, true, false }));
    EXPECT_TRUE (allCommitted (restored));
    // routingEngaged ends false after the load, so no restore is pending.
    EXPECT_FALSE (restored.isRoutingRestorePending());
}

//==============================================================================
struct ReadableCase
{
    const char* name;
    std::string text;
    // When empty, the header's length equals the text size.
    std::optional<int> declaredLength;
    bool withFinalZero;
};

class StateChunkReadable : public ::testing::TestWithParam<ReadableCase>
{
};

TEST_P (StateChunkReadable, RestoresAllFourValues)
{
    const auto& c = GetParam();
    PalvexAudioProcessor processor;
    const auto chunk = makeChunk (c.text, c.declaredLength, c.withFinalZero);
    // loadState reports whether the chunk was taken.
    EXPECT_TRUE (processor.loadState (chunk.getData(), (int) chunk.getSize()));

    EXPECT_EQ (Values::of (processor), (Values { { 5, 4, 3, 2, 1, 0 }, true, true, true }));
    EXPECT_TRUE (allCommitted (processor));
    EXPECT_TRUE (processor.isRoutingRestorePending());
}

namespace
{
const std::string fullText = "<root>\n"
                             "\t<ChannelMapping>5,4,3,2,1,0</ChannelMapping>\n"
                             "\t<DawFollowTransport>1</DawFollowTransport>\n"
                             "\t<DawResetOnStop>1</DawResetOnStop>\n"
                             "\t<VespinConnected>1</VespinConnected>\n"
                             "</root>\n";

/** The text (which starts with "<root>") with an element of padding as the root's first child,
    long enough that its chunk, final zero included, is chunkSize bytes. */
std::string paddedTo (const std::string& text, int chunkSize)
{
    const std::string open = "<root><Padding>", close = "</Padding>";
    // Drops the six characters of "<root>" so the root can be reopened with Padding as its first
    // child.
    const auto rest = text.substr (6);
    // Filler size is chunkSize minus 9 (the header and the final zero), minus both Padding tags
    // and the rest of the text.
    return open + std::string ((size_t) chunkSize - 9 - open.size() - close.size() - rest.size(), 'x') + close + rest;
}
} // namespace

// Unknown elements are ignored anywhere, even one that wraps a DawResetOnStop. Neither the root's
// name nor the element order matters. The first of two equal elements wins. A declared length past
// the data or past maxStateChunkSize is clipped to what is there. A shorter length stops before
// the trailing junk. Ill-formed bytes outside the four elements do not stop the read.
INSTANTIATE_TEST_SUITE_P (Chunks, StateChunkReadable,
                          ::testing::Values (
                              ReadableCase { "Plain", fullText, {}, true },
                              ReadableCase { "ExtraElementsAround",
                                             "<root><Before>7</Before><ChannelMapping>5,4,3,2,1,0</ChannelMapping>"
                                             "<Between><DawResetOnStop>0</DawResetOnStop></Between>"
                                             "<DawFollowTransport>1</DawFollowTransport><DawResetOnStop>1</DawResetOnStop>"
                                             "<Other>x</Other><VespinConnected>1</VespinConnected><After/></root>",
                                             {}, true },
                              ReadableCase { "OtherOrderAndRootName",
                                             "<state><VespinConnected>1</VespinConnected><DawResetOnStop>1</DawResetOnStop>"
                                             "<DawFollowTransport>1</DawFollowTransport><ChannelMapping>5,4,3,2,1,0</ChannelMapping></state>",
                                             {}, true },
                              ReadableCase { "FirstOfTwoElementsCounts",
                                             "<root><ChannelMapping>5,4,3,2,1,0</ChannelMapping><DawFollowTransport>1</DawFollowTransport>"
                                             "<DawFollowTransport>0</DawFollowTransport><DawResetOnStop>1</DawResetOnStop>"
                                             "<VespinConnected>1</VespinConnected><VespinConnected>0</VespinConnected></root>",
                                             {}, true },
                              ReadableCase { "NoFinalZero", fullText, {}, false },
                              ReadableCase { "LengthBeyondDataIsClipped", fullText, (int) fullText.size() + 1000, false },
                              ReadableCase { "LengthBeyondDataWithZero", fullText, INT_MAX, true },
                              ReadableCase { "LengthBeyondSizeLimitIsClipped", fullText, maxStateChunkSize + 1, true },
                              ReadableCase { "LargestChunkTaken", paddedTo (fullText, maxStateChunkSize), {}, true },
                              ReadableCase { "LengthShorterThanDataStopsEarly", fullText + "<junk>", (int) fullText.size(), false },
                              ReadableCase { "ClippedInsideMultiByteCharacter", fullText + "\xF0\x9F", 5000, false },
                              ReadableCase { "IllFormedBytesInOtherElements",
                                             "<root><Other>\xFF\xC3\xE0\x80</Other><ChannelMapping>5,4,3,2,1,0</ChannelMapping>"
                                             "<DawFollowTransport>1</DawFollowTransport><DawResetOnStop>1</DawResetOnStop>"
                                             "<VespinConnected>1</VespinConnected><\xED\xA0\x80/></root>",
                                             {}, true }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST (StateChunk, MissingElementLeavesItsValue)
{
    PalvexAudioProcessor processor;
    processor.dawResetOnStop.setValue (true);

    load (processor, makeChunk ("<root><ChannelMapping>1,0,2,3,4,5</ChannelMapping>"
                                "<DawFollowTransport>1</DawFollowTransport>"
                                "<VespinConnected>1</VespinConnected></root>"));

    // DawResetOnStop is absent from the chunk, so the true set before the load stays, now
    // committed.
    EXPECT_EQ (Values::of (processor), (Values { { 1, 0, 2, 3, 4, 5 }, true, true, true }));
    EXPECT_TRUE (allCommitted (processor));
    EXPECT_TRUE (processor.isRoutingRestorePending());
}

struct NoElementCase
{
    const char* name;
    std::string text;
};

class StateChunkWithoutElements : public ::testing::TestWithParam<NoElementCase>
{
};

TEST_P (StateChunkWithoutElements, KeepsAndCommitsValuesAndSetsPendingFromThem)
{
    PalvexAudioProcessor processor;
    // Set without commit, so the test can see that the load commits them.
    processor.channelMapping.setValues ({ 3, 2 });
    processor.dawFollowTransport.setValue (true);
    processor.routingEngaged.setValue (true);
    ASSERT_FALSE (allCommitted (processor));

    const auto chunk = makeChunk (GetParam().text);
    EXPECT_TRUE (processor.loadState (chunk.getData(), (int) chunk.getSize())) << "a chunk without elements is taken";

    // No element changes a value, and dawResetOnStop keeps its default of false.
    EXPECT_EQ (Values::of (processor), (Values { { 3, 2 }, true, false, true }));
    EXPECT_TRUE (allCommitted (processor));
    // The pending restore follows routingEngaged as it stands after the load, here true.
    EXPECT_TRUE (processor.isRoutingRestorePending());
}

// In ZeroInsideText the DawFollowTransport element after the zero byte has no effect, since follow
// stays true.
INSTANTIATE_TEST_SUITE_P (Chunks, StateChunkWithoutElements,
                          ::testing::Values (NoElementCase { "OneByte", "x" },
                                             NoElementCase { "PlainText", "not xml at all" },
                                             NoElementCase { "EmptyRoot", "<root></root>" },
                                             NoElementCase { "TextInRoot", "<root>text</root>" },
                                             NoElementCase { "InvalidUtf8", "\xFF\xFE\xC3" },
                                             NoElementCase { "ZeroInsideText", std::string ("<root") + '\0' + "><DawFollowTransport>0</DawFollowTransport></root>" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (StateChunk, IllFormedTextReadsAsReplacementCharacters)
{
    PalvexAudioProcessor processor;
    // The truncated sequence and the stray byte each read as U+FFFD. The mapping "2,<U+FFFD>"
    // becomes {2, 0}, because an entry that starts with no number counts as 0. DawResetOnStop
    // still reads as 1.
    load (processor, makeChunk ("<root><ChannelMapping>2,\xC3</ChannelMapping>"
                                "<DawFollowTransport>1\xFF</DawFollowTransport>"
                                "<DawResetOnStop>1</DawResetOnStop></root>"));

    // "1" followed by U+FFFD is not "1" alone; U+FFFD starts no number.
    EXPECT_EQ (Values::of (processor), (Values { { 2, 0 }, false, true, false }));
    EXPECT_TRUE (allCommitted (processor));
}

// Hostile projects: random bytes behind a valid header, alone and spliced into a valid
// text. Memory errors show under the sanitizer build; every chunk written afterwards
// must read back.
TEST (StateChunk, RandomTextBehindAValidHeaderIsReadSafely)
{
    // A fixed seed makes all 1500 rounds reproducible, and the trace prints it on failure.
    const auto seed = 1213u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 random (seed);
    PalvexAudioProcessor processor;

    for (int round = 0; round < 1500; ++round)
    {
        // Up to 199 bytes, each of any value including zero.
        std::string text ((size_t) (random() % 200), '\0');

        for (auto& c : text)
            c = (char) (random() % 256);

        // Odd rounds place the noise between a random prefix and a random suffix of the valid
        // text, so real elements surround it.
        if (round % 2 == 1)
            text = fullText.substr (0, random() % fullText.size()) + text + fullText.substr (random() % fullText.size());

        // Every third round leaves out the final zero.
        load (processor, makeChunk (text, {}, round % 3 != 0));

        juce::MemoryBlock written;
        processor.getStateInformation (written);
        const auto before = Values::of (processor);

        PalvexAudioProcessor reader;
        load (reader, written);
        // Whatever the load left behind, the chunk written from it must give the same values in a
        // fresh processor.
        ASSERT_EQ (Values::of (reader), before) << "round " << round;
    }
}

TEST (StateChunk, NineByteChunkIsRead)
{
    PalvexAudioProcessor processor;
    processor.dawFollowTransport.setValue (true);

    // A declared length of 1 and no final zero: 8 header bytes and one text byte.
    const auto chunk = makeChunk ("x", 1, false);
    ASSERT_EQ (chunk.getSize(), 9u);
    load (processor, chunk);

    // The one-byte text holds no element, yet the chunk is taken, so the uncommitted true gets
    // committed.
    EXPECT_TRUE (processor.dawFollowTransport.getCommittedValue());
    EXPECT_FALSE (processor.isRoutingRestorePending());
}

//==============================================================================
// The bytes are kept as a std::string: GoogleTest never destroys its parameter tables,
// and a juce::MemoryBlock left there sets off JUCE's leak detector at exit.
struct IgnoredCase
{
    const char* name;
    std::string chunk;
};

class StateChunkIgnored : public ::testing::TestWithParam<IgnoredCase>
{
};

TEST_P (StateChunkIgnored, IsRefusedAndTouchesNothing)
{
    PalvexAudioProcessor processor;
    // Loads fullText first, so the committed values and the pending restore are known.
    load (processor, makeChunk (fullText));
    ASSERT_TRUE (processor.isRoutingRestorePending());

    // Changed without commit. A refused chunk must leave both these values and their committed
    // copies as they are.
    processor.dawFollowTransport.setValue (false);
    processor.routingEngaged.setValue (false);
    processor.channelMapping.setValues ({ 0 });

    const auto& chunk = GetParam().chunk;
    // The empty case passes a null pointer with size 0.
    EXPECT_FALSE (processor.loadState (chunk.empty() ? nullptr : chunk.data(), (int) chunk.size()));

    // dawResetOnStop is still true from the first load.
    EXPECT_EQ (Values::of (processor), (Values { { 0 }, false, true, false }));
    EXPECT_TRUE (processor.dawFollowTransport.getCommittedValue()) << "no load, so no commit";
    EXPECT_EQ (processor.channelMapping.getCommittedValues(), (std::vector<int> { 5, 4, 3, 2, 1, 0 }));
    EXPECT_TRUE (processor.isRoutingRestorePending()) << "the pending restore is left as it was";
}

namespace
{
const std::string resetText = "<root><ChannelMapping>1</ChannelMapping><DawFollowTransport>1</DawFollowTransport>"
                              "<VespinConnected>0</VespinConnected></root>";

std::string bytesOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

std::string truncated (const juce::MemoryBlock& block, size_t size)
{
    return bytesOf (block).substr (0, size);
}

/** One byte over the limit, although the length field covers only the text before the filler. */
std::string overLimitWithShortLength()
{
    // The filler makes the chunk maxStateChunkSize + 1 bytes, while the length field covers only
    // resetText. Refusal therefore follows from the chunk's size, not its declared length.
    const auto filler = std::string ((size_t) maxStateChunkSize + 1 - 9 - resetText.size(), ' ');
    return bytesOf (makeChunk (resetText + filler, (int) resetText.size()));
}
} // namespace

// Refused: fewer than 9 bytes, a magic other than stateChunkMagic, a length of zero or below, and
// any chunk over maxStateChunkSize bytes.
INSTANTIATE_TEST_SUITE_P (Chunks, StateChunkIgnored,
                          ::testing::Values (IgnoredCase { "Empty", {} },
                                             IgnoredCase { "OneByte", truncated (makeChunk (resetText), 1) },
                                             IgnoredCase { "HeaderOnly", truncated (makeChunk (resetText), 8) },
                                             IgnoredCase { "WrongMagic", bytesOf (makeChunk (resetText, {}, true, 0xF5DECE02)) },
                                             IgnoredCase { "MagicOffByOne", bytesOf (makeChunk (resetText, {}, true, stateChunkMagic + 1)) },
                                             IgnoredCase { "ZeroLength", bytesOf (makeChunk (resetText, 0)) },
                                             IgnoredCase { "NegativeLength", bytesOf (makeChunk (resetText, -2)) },
                                             IgnoredCase { "MostNegativeLength", bytesOf (makeChunk (resetText, INT_MIN)) },
                                             IgnoredCase { "OneByteOverSizeLimit", bytesOf (makeChunk (paddedTo (resetText, maxStateChunkSize + 1))) },
                                             IgnoredCase { "OverSizeLimitWithShortLength", overLimitWithShortLength() }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
struct MappingLengthCase
{
    const char* name;
    const char* text;
    std::vector<int> expected;
};

class StateChunkMappingLength : public ::testing::TestWithParam<MappingLengthCase>
{
};

TEST_P (StateChunkMappingLength, ListTakesTheLoadedLength)
{
    const auto& c = GetParam();
    PalvexAudioProcessor processor;
    load (processor, makeChunk (std::string ("<root><ChannelMapping>") + c.text + "</ChannelMapping></root>"));

    EXPECT_EQ (mappingOf (processor), c.expected);
    // The loaded list is committed at its new length.
    EXPECT_EQ (processor.channelMapping.getCommittedValues(), c.expected);

    // The next state written carries the new list.
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    // Skips the 8 header bytes and the final zero to get the text.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, (int) chunk.getSize() - 9);
    // intListToText gives the text form in which the list is written.
    EXPECT_TRUE (text.contains ("<ChannelMapping>" + juce::String (intListToText (c.expected).c_str()) + "</ChannelMapping>")) << text;
}

// An empty entry reads as 0, and negative entries are kept. The list takes whatever length it was
// loaded with.
INSTANTIATE_TEST_SUITE_P (Lists, StateChunkMappingLength,
                          ::testing::Values (MappingLengthCase { "Two", "2,0", { 2, 0 } },
                                             MappingLengthCase { "One", "1", { 1 } },
                                             MappingLengthCase { "Eight", "7,6,5,4,3,2,1,0", { 7, 6, 5, 4, 3, 2, 1, 0 } },
                                             MappingLengthCase { "EmptyPart", "1,,2", { 1, 0, 2 } },
                                             MappingLengthCase { "Negative", "-1,0", { -1, 0 } }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Empty mapping text is not an empty list: the current list and its committed copy stay.
TEST (StateChunk, EmptyMappingTextKeepsTheList)
{
    PalvexAudioProcessor processor;
    processor.channelMapping.setValues ({ 1, 0 });
    load (processor, makeChunk ("<root><ChannelMapping></ChannelMapping></root>"));

    EXPECT_EQ (mappingOf (processor), (std::vector<int> { 1, 0 }));
    EXPECT_EQ (processor.channelMapping.getCommittedValues(), (std::vector<int> { 1, 0 }));
}

TEST (StateChunk, BlocksAfterMappingLengthChangesPassAudioUnchanged)
{
    PalvexAudioProcessor processor;
    // Activates the processor with every bus enabled, at 48 kHz with 64-sample blocks.
    processor.enableAllBuses();
    processor.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (processor.isActive());

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // Lists of one, two and twelve entries (some out of range), then empty text, which keeps the
    // last list.
    for (const auto* text : { "1", "1,0", "9,8,7,6,5,4,3,2,1,0,-5,100", "" })
    {
        load (processor, makeChunk (std::string ("<root><ChannelMapping>") + text + "</ChannelMapping></root>"));

        // Each sample gets a value unique to its channel and index, so any swap or change of
        // samples shows.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, (float) (ch * 1000 + i));

        processor.processBlock (buffer, midi);

        // The stereo buffer must come through unchanged after every one of these mapping loads.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i), (float) (ch * 1000 + i)) << "mapping " << text;
    }

    processor.releaseResources();
}

//==============================================================================
TEST (StateChunk, VespinConnectedSetsPendingRoutingRestore)
{
    PalvexAudioProcessor processor;
    EXPECT_FALSE (processor.isRoutingRestorePending());

    load (processor, makeChunk ("<root><VespinConnected>1</VespinConnected></root>"));
    EXPECT_TRUE (processor.routingEngaged.getValue());
    EXPECT_TRUE (processor.isRoutingRestorePending());

    // A chunk with another magic is refused, so the pending flag from the previous load stays.
    load (processor, makeChunk ("<root><VespinConnected>0</VespinConnected></root>", {}, true, 0x12345678));
    EXPECT_TRUE (processor.isRoutingRestorePending()) << "a chunk with another magic is ignored";

    load (processor, makeChunk ("<root><VespinConnected>0</VespinConnected></root>"));
    EXPECT_FALSE (processor.routingEngaged.getValue());
    EXPECT_FALSE (processor.isRoutingRestorePending());

    // Only the text "1" turns routing on. A leading space, words, empty text and "2" all read as
    // off and clear the pending restore.
    for (const auto* text : { " 1", "true", "yes", "", "2" })
    {
        load (processor, makeChunk (std::string ("<root><VespinConnected>") + text + "</VespinConnected></root>"));
        EXPECT_FALSE (processor.routingEngaged.getValue()) << "text '" << text << "'";
        EXPECT_FALSE (processor.isRoutingRestorePending()) << "text '" << text << "'";
    }
}

//==============================================================================
/** The free functions work on any Data, not only the processor's. */
TEST (StateChunk, ReadReportsWhetherTheChunkWasTaken)
{
    PalvexAudioProcessor processor;
    const auto good = makeChunk (fullText);
    const auto bad = makeChunk (fullText, {}, true, 0);

    EXPECT_TRUE (readStateChunk (processor, good.getData(), (int) good.getSize()));
    EXPECT_FALSE (readStateChunk (processor, bad.getData(), (int) bad.getSize()));
    // A null pointer is refused even with a size that is not zero.
    EXPECT_FALSE (readStateChunk (processor, nullptr, 100));
    // Eight bytes hold only the header and are refused; nine bytes, the header plus one text byte,
    // are taken.
    EXPECT_FALSE (readStateChunk (processor, good.getData(), 8));
    EXPECT_TRUE (readStateChunk (processor, good.getData(), 9));
}

//==============================================================================
// A chunk is taken only when the chunk the processor then writes is taken again: the written form
// adds indents, line ends, every element and a 0 for each empty list entry, so it can outgrow the
// chunk read. Around the largest chunks taken, compact ones and mappings of empty entries.
namespace
{
/** The bytes of the written form around the mapping's text: 177. */
size_t writtenSizeWithoutMapping()
{
    // The example text plus 9 bytes of header and zero, minus the 11-byte mapping: 179 + 9 - 11 =
    // 177.
    return std::strlen (newInstanceText) + 9 - std::strlen ("0,1,2,3,4,5");
}

/** The mapping's saved text that makes the written chunk exactly maxStateChunkSize: 1 048 399 bytes. */
size_t largestSavedMappingSize() { return (size_t) maxStateChunkSize - writtenSizeWithoutMapping(); }

/** n entries of "1": 2n - 1 bytes. */
std::string ones (size_t n)
{
    std::string text ("1");

    for (size_t i = 1; i < n; ++i)
        text += ",1";

    return text;
}

/** A chunk without indents or line ends, chunkSize bytes: the mapping, spaces after its last
    entry (they do not change it), then the three flags on. */
std::string compactChunk (const std::string& mapping, int chunkSize)
{
    const std::string head = "<root><ChannelMapping>", tail = "</ChannelMapping><DawFollowTransport>1</DawFollowTransport>"
                                                              "<DawResetOnStop>1</DawResetOnStop><VespinConnected>1</VespinConnected></root>";
    // Spaces pad from the mapping's end up to chunkSize, after subtracting 9 for the header and
    // final zero.
    return bytesOf (makeChunk (head + mapping + std::string ((size_t) chunkSize - 9 - head.size() - mapping.size() - tail.size(), ' ') + tail));
}

/** A chunk of the mapping alone. */
std::string mappingChunk (const std::string& mapping)
{
    return bytesOf (makeChunk ("<root><ChannelMapping>" + mapping + "</ChannelMapping></root>"));
}

/** A mapping of numEntries empty entries and nothing else: numEntries - 1 commas. */
std::string emptyEntriesChunk (size_t numEntries) { return mappingChunk (std::string (numEntries - 1, ',')); }

struct BoundaryCase
{
    const char* name;
    // Called inside the test, so each megabyte-sized chunk is built only when its case runs.
    std::string (*makeChunk)();
    bool taken;
};

// Prints a case by its name in GoogleTest output.
void PrintTo (const BoundaryCase& c, std::ostream* os) { *os << c.name; }

const BoundaryCase boundaryCases[] = {
    // A chunk of the size limit whose mapping of 524 200 entries saves as exactly maxStateChunkSize.
    { "LargestCompactChunk", [] { return compactChunk (ones ((largestSavedMappingSize() + 1) / 2), maxStateChunkSize); }, true },
    // The same size, the last entry one digit longer: the saved chunk would be one byte over.
    { "CompactChunkSavedOneByteOver", [] { return compactChunk (ones ((largestSavedMappingSize() + 1) / 2) + "1", maxStateChunkSize); }, false },
    // A chunk of exactly the size limit that holds the mapping alone: 524 261 entries.
    { "MappingAloneOfTheSizeLimit", [] { return mappingChunk (ones (((size_t) maxStateChunkSize - mappingChunk ({}).size() + 1) / 2)); }, false },
    // 524 199 commas save as 524 200 zeros and their commas: exactly maxStateChunkSize.
    { "LargestMappingOfEmptyEntries", [] { return emptyEntriesChunk ((largestSavedMappingSize() + 1) / 2); }, true },
    { "MappingOfEmptyEntriesOneOver", [] { return emptyEntriesChunk ((largestSavedMappingSize() + 1) / 2 + 1); }, false },
    { "MappingOf600000EmptyEntries", [] { return emptyEntriesChunk (600000); }, false },
};

class StateChunkSizeBoundary : public ::testing::TestWithParam<BoundaryCase>
{
};
} // namespace

TEST_P (StateChunkSizeBoundary, TakenChunkSavesAsOneTakenAgainOrIsRefused)
{
    // Every chunk is itself within the size limit, so a refusal comes from the size of the chunk
    // that would be written afterwards.
    const auto chunk = GetParam().makeChunk();
    ASSERT_LE (chunk.size(), (size_t) maxStateChunkSize);

    PalvexAudioProcessor processor;
    load (processor, makeChunk (fullText));
    // Set to false without commit, so a refusal shows as the committed copy staying true.
    processor.dawResetOnStop.setValue (false);
    const auto before = Values::of (processor);

    const auto taken = processor.loadState (chunk.data(), (int) chunk.size());
    ASSERT_EQ (taken, GetParam().taken);

    if (! taken)
    {
        EXPECT_TRUE (Values::of (processor) == before);
        EXPECT_TRUE (processor.dawResetOnStop.getCommittedValue()) << "no load, so no commit";
        EXPECT_EQ (processor.channelMapping.getCommittedValues(), (std::vector<int> { 5, 4, 3, 2, 1, 0 }));
        EXPECT_TRUE (processor.isRoutingRestorePending()) << "the pending restore is left as it was";
        return;
    }

    const auto loaded = Values::of (processor);
    EXPECT_TRUE (allCommitted (processor));
    // Every taken case holds 524 200 entries, the most whose written form still fits.
    EXPECT_EQ (loaded.mapping.size(), (largestSavedMappingSize() + 1) / 2);

    juce::MemoryBlock written;
    processor.getStateInformation (written);
    // The chunk written after the load lands exactly on the size limit.
    EXPECT_EQ (written.getSize(), (size_t) maxStateChunkSize);

    PalvexAudioProcessor reader;
    ASSERT_TRUE (reader.loadState (written.getData(), (int) written.getSize()));
    EXPECT_TRUE (Values::of (reader) == loaded);

    juce::MemoryBlock writtenAgain;
    reader.getStateInformation (writtenAgain);
    // Written, reread and rewritten bytes match, so the written form does not change on further
    // round trips.
    EXPECT_TRUE (writtenAgain == written);
}

INSTANTIATE_TEST_SUITE_P (Chunks, StateChunkSizeBoundary, ::testing::ValuesIn (boundaryCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

/** The check foresees exactly what the processor writes after the load, whatever the chunk held. */
TEST (StateChunk, WrittenFormAfterALoadIsForeseenExactly)
{
    const std::wstring texts[] = { L"<root><ChannelMapping>5,4,3,2,1,0</ChannelMapping><DawFollowTransport>1</DawFollowTransport>"
                                   L"<DawResetOnStop>1</DawResetOnStop><VespinConnected>1</VespinConnected></root>",
                                   L"<r><ChannelMapping> 007,,-3,x,99999999999</ChannelMapping><VespinConnected>2</VespinConnected></r>",
                                   L"<root><ChannelMapping></ChannelMapping><DawResetOnStop>1</DawResetOnStop></root>",
                                   L"<root><DawFollowTransport><b/></DawFollowTransport></root>",
                                   L"not xml" };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (juce::String (text.c_str()));
        PalvexAudioProcessor processor;
        // Starting values that differ from the defaults, so texts lacking some elements have to
        // carry them into both forms.
        processor.channelMapping.setValues ({ 3, 2 });
        processor.dawFollowTransport.setValue (true);

        // saveAllAsLoaded writes into foreseen the state the processor would save after loading
        // source.
        const auto source = parseWideXml (text);
        WideXmlNode foreseen (nullptr, false, L"root");
        processor.saveAllAsLoaded (foreseen, source.get());

        // Then the tree is actually loaded and saved; the foreseen and the written trees must
        // print the same.
        processor.loadAll (source.get());
        WideXmlNode written (nullptr, false, L"root");
        processor.saveAll (written);

        EXPECT_EQ (xmlToString (foreseen), xmlToString (written));
    }
}
