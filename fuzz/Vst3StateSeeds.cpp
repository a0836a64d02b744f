// Writes the seed corpus of LinveroVst3StateFuzzer into the folder given: the state the
// built VST3 deliverable saves through getState, read from streams of several behaviours,
// and that state taken apart and put in the other layouts the wrapper reads.
// Usage: LinveroVst3StateSeeds <folder>
#include "fuzz/Vst3Host.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace
{
using vst3_host::StreamBehaviour;

constexpr size_t vstwHeaderSize = 16;
constexpr size_t bankHeaderSize = 160;
const std::string privateDataIdentifier = "JUCEPrivateData";

void appendLittleEndian (std::vector<char>& out, uint64_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.push_back ((char) ((value >> (8 * i)) & 0xff));
}

void appendBigEndian (std::vector<char>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((char) ((value >> shift) & 0xff));
}

void append (std::vector<char>& out, const std::string& text)
{
    out.insert (out.end(), text.begin(), text.end());
}

std::vector<char> slice (const std::vector<char>& bytes, size_t start, size_t end)
{
    return { bytes.begin() + (std::ptrdiff_t) start, bytes.begin() + (std::ptrdiff_t) end };
}

/** JUCE's private data as the wrapper appends it: a zero, a ValueTree with the bypass, its size and the identifier. */
std::vector<char> privateData (bool bypassed)
{
    std::vector<char> tree;
    append (tree, privateDataIdentifier);
    tree.push_back (0);
    tree.insert (tree.end(), { 1, 1 });     // one property
    append (tree, "Bypass");
    tree.push_back (0);
    tree.insert (tree.end(), { 1, 1 });     // a var of one byte
    tree.push_back (bypassed ? 2 : 3);      // true, false
    tree.push_back (0);                     // no children

    std::vector<char> out;
    appendLittleEndian (out, 0, 8);
    out.insert (out.end(), tree.begin(), tree.end());
    appendLittleEndian (out, tree.size(), 8);
    append (out, privateDataIdentifier);
    return out;
}

/** A 'VstW' header of the given length (8 in what the wrapper writes) and the 'CcnK' bank around a chunk. */
std::vector<char> vstwBank (const std::vector<char>& chunk, uint32_t headerLength)
{
    std::vector<char> out;
    append (out, "VstW");
    appendBigEndian (out, headerLength);
    appendBigEndian (out, 1);
    appendBigEndian (out, 0);
    out.resize (out.size() + headerLength - 8, 0);

    append (out, "CcnK");
    appendBigEndian (out, (uint32_t) (bankHeaderSize - 8 + chunk.size()));
    append (out, "FBCh");
    appendBigEndian (out, 2);
    appendBigEndian (out, 0x4C6E7672); // 'Lnvr'
    appendBigEndian (out, 0x10600);
    appendBigEndian (out, 0);
    out.resize (out.size() + 128, 0);
    appendBigEndian (out, (uint32_t) chunk.size());
    out.insert (out.end(), chunk.begin(), chunk.end());
    return out;
}

/** A .vstpreset file: its header, the component state as the "Comp" chunk, an empty "Cont" chunk and the chunk list. */
std::vector<char> presetFile (const Steinberg::TUID classId, const std::vector<char>& componentState)
{
    std::vector<char> out;
    append (out, "VST3");
    appendLittleEndian (out, 1, 4);

    for (int i = 0; i < 16; ++i)
    {
        char hex[3];
        std::snprintf (hex, sizeof (hex), "%02X", (unsigned) (unsigned char) classId[i]);
        append (out, hex);
    }

    const uint64_t dataOffset = 48;
    appendLittleEndian (out, dataOffset + componentState.size(), 8);
    out.insert (out.end(), componentState.begin(), componentState.end());

    append (out, "List");
    appendLittleEndian (out, 2, 4);
    append (out, "Comp");
    appendLittleEndian (out, dataOffset, 8);
    appendLittleEndian (out, componentState.size(), 8);
    append (out, "Cont");
    appendLittleEndian (out, dataOffset + componentState.size(), 8);
    appendLittleEndian (out, 0, 8);
    return out;
}

/** The processor's chunk with an element it does not know ahead of its own, padding it to about the given size. */
std::vector<char> paddedChunk (const std::vector<char>& chunk, size_t paddingBytes)
{
    const std::string rootTag = "<root>\n";

    if (chunk.size() < 9)
        return {};

    std::string text (chunk.begin() + 8, chunk.end() - 1);

    if (text.compare (0, rootTag.size(), rootTag) != 0)
        return {};

    text.insert (rootTag.size(), "\t<Padding>" + std::string (paddingBytes, 'x') + "</Padding>\n");
    std::vector<char> out (chunk.begin(), chunk.begin() + 4);
    appendLittleEndian (out, text.size(), 4);
    append (out, text);
    out.push_back (0);
    return out;
}

bool writeSeed (const std::string& folder, const char* name, const StreamBehaviour& behaviour, const std::vector<char>& state)
{
    auto bytes = behaviour.encode();
    bytes.insert (bytes.end(), state.begin(), state.end());
    std::ofstream out (folder + "/" + name, std::ios::binary);
    out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    return out.good();
}

StreamBehaviour behaviour (uint8_t flags, StreamBehaviour::SizeReport sizeReport = StreamBehaviour::exactSize,
                           int32_t number = 0, std::vector<uint8_t> pieces = {})
{
    StreamBehaviour b;
    b.flags = flags;
    b.sizeReport = sizeReport;
    b.number = number;
    b.pieces = std::move (pieces);
    return b;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }

    const std::string folder = argv[1];
    vst3_host::Plugin plugin (LINVERO_FUZZ_MODULE);

    if (plugin.component == nullptr)
    {
        std::fprintf (stderr, "the VST3 deliverable did not load\n");
        return 1;
    }

    // What the wrapper saves: the 'VstW' header, the bank record, the processor's chunk, JUCE's private data.
    const auto state = plugin.getState();
    const auto bankStart = vstwHeaderSize;
    const auto chunkStart = bankStart + bankHeaderSize;
    const auto withoutPrivate = privateData (false);

    if (state.size() <= chunkStart + withoutPrivate.size()
        || slice (state, 0, 4) != std::vector<char> { 'V', 's', 't', 'W' }
        || slice (state, state.size() - withoutPrivate.size(), state.size()) != withoutPrivate)
    {
        std::fprintf (stderr, "the saved state has another layout than expected\n");
        return 1;
    }

    const auto chunkWithPrivate = slice (state, chunkStart, state.size());
    const auto processorChunk = slice (state, chunkStart, state.size() - withoutPrivate.size());
    auto bypassedChunk = processorChunk;
    const auto bypassed = privateData (true);
    bypassedChunk.insert (bypassedChunk.end(), bypassed.begin(), bypassed.end());

    // A state longer than the first read of a stream that reports no size.
    auto padded = paddedChunk (processorChunk, 6000);
    padded.insert (padded.end(), withoutPrivate.begin(), withoutPrivate.end());
    const auto paddedState = vstwBank (padded, 8);

    if (padded.size() < 6000 || plugin.setState (paddedState) != Steinberg::kResultOk || plugin.getState() != state)
    {
        std::fprintf (stderr, "the padded state did not load\n");
        return 1;
    }

    // The bypassed state must load: the saved 'VstW' header then says bypassed.
    if (plugin.setState (bypassedChunk) != Steinberg::kResultOk || plugin.getState().at (15) != 1 || plugin.setState (state) != Steinberg::kResultOk)
    {
        std::fprintf (stderr, "the bypassed state did not load\n");
        return 1;
    }

    using B = StreamBehaviour;
    const auto sized = B::offersSize;
    bool ok = true;

    ok &= writeSeed (folder, "component-state", behaviour (sized), state);
    ok &= writeSeed (folder, "component-state-unsized-in-pieces", behaviour (B::readsAnswerFalse, B::exactSize, 0, { 1, 7, 100, 0, 33 }), state);
    ok &= writeSeed (folder, "component-state-size-too-small", behaviour (sized, B::lessBy, 300, { 64 }), state);
    ok &= writeSeed (folder, "component-state-size-too-large-end-fails", behaviour (sized | B::endAnswersError, B::moreBy, 5000), state);
    ok &= writeSeed (folder, "component-state-size-unknown", behaviour (sized | B::sizeFails | B::endCountsMinusOne, B::exactSize, 0, { 200, 0 }), state);
    ok &= writeSeed (folder, "padded-state-unsized-in-pieces", behaviour (0, B::exactSize, 0, { 0, 0, 0, 255 }), paddedState);
    ok &= writeSeed (folder, "ccnk-bank", behaviour (sized), slice (state, bankStart, state.size()));
    ok &= writeSeed (folder, "vstw-header-misaligning-bank", behaviour (sized), vstwBank (chunkWithPrivate, 9));
    ok &= writeSeed (folder, "juce-chunk-with-private-data", behaviour (sized), chunkWithPrivate);
    ok &= writeSeed (folder, "juce-chunk-bypassed", behaviour (sized, B::exactSize, 0, { 5 }), bypassedChunk);
    ok &= writeSeed (folder, "processor-chunk-alone", behaviour (sized), processorChunk);
    ok &= writeSeed (folder, "vstpreset", behaviour (sized), presetFile (plugin.classId, state));
    ok &= writeSeed (folder, "vstpreset-bypassed-misaligned", behaviour (0, B::exactSize, 0, { 16, 160 }),
                     presetFile (plugin.classId, vstwBank (bypassedChunk, 11)));

    if (! ok)
    {
        std::fprintf (stderr, "could not write the seeds into %s\n", folder.c_str());
        return 1;
    }

    std::printf ("wrote the seeds into %s\n", folder.c_str());
    return 0;
}
