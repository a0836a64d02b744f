#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/**
    Byte layouts of a plug-in state as the test host sees them: the processor's
    own chunk, and the records that JUCE's VST2 and VST3 hosting code and the
    plug-in's JUCE wrappers put around it.

    All functions are pure and may be called on any thread.
*/
namespace plugin_state
{
/** The 160-byte VST2 bank record ahead of an opaque chunk; all fields big-endian when stored. */
struct BankHeader
{
    juce::String chunkMagic; // "CcnK"
    juce::int32 byteSize = 0;
    juce::String fxMagic; // "FBCh" for an opaque bank chunk
    juce::int32 version = 0;
    juce::int32 fxID = 0;
    juce::int32 fxVersion = 0;
    juce::int32 numPrograms = 0;
    juce::int32 chunkSize = 0;
};

/** What a wrapper put around the processor's chunk. */
struct Unwrapped
{
    juce::String error; // empty when the layout was as expected
    BankHeader bank;
    juce::int32 vstwHeader[4] {}; // VST3 only: 'VstW', header size, version, bypass
    juce::MemoryBlock content; // the bytes the bank record announces
};

/** The processor's chunk: magic 0x02CEDEF5 and the text length (both little-endian), the UTF-8 text and a zero byte. */
juce::MemoryBlock makeProcessorChunk (const juce::String& xmlText);

/** The text of a processor chunk at the start of the data and the chunk's size, or nothing when the header is wrong or the text runs past the data. */
std::optional<std::pair<juce::String, size_t>> readProcessorChunk (const void* data, size_t size);

/** A processor chunk as JUCE's VST2 host stores the plug-in's state: the bank record followed by the chunk. */
juce::MemoryBlock wrapAsVst2HostState (const juce::MemoryBlock& chunk, juce::int32 fxID, juce::int32 fxVersion);

/** A processor chunk as JUCE's VST3 host stores the plug-in's state: an XML document whose "IComponent"
    element holds the component state in base64, that is the 'VstW' header, the bank record and the chunk. */
juce::MemoryBlock wrapAsVst3HostState (const juce::MemoryBlock& chunk, juce::int32 fxID, juce::int32 fxVersion);

/** Any component state bytes as JUCE's VST3 host stores them: base64 in the "IComponent" element of a
    VST3PluginState document. */
juce::MemoryBlock wrapComponentStateAsVst3HostState (const juce::MemoryBlock& componentState);

/** Takes a state from JUCE's VST2 host apart. */
Unwrapped unwrapVst2HostState (const juce::MemoryBlock& state);

/** Takes a state from JUCE's VST3 host apart. */
Unwrapped unwrapVst3HostState (const juce::MemoryBlock& state);

/** The text of the named child element of the chunk text's root, or nothing when it is missing. */
std::optional<juce::String> getElementText (const juce::String& xmlText, const juce::String& elementName);
} // namespace plugin_state
