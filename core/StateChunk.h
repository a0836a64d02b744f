#pragma once

#include "Data.h"

#include <juce_core/juce_core.h>

/** The state chunk's magic number, stored little-endian in its first four bytes. */
constexpr juce::uint32 stateChunkMagic = 0x02CEDEF5;

/** The largest chunk setStateInformation takes, in bytes; a larger one is refused before any
    decoding. The plug-in writes about 200 bytes and a mapping naming every channel stays a few
    hundred: 1 MiB is thousands of times that, yet bounds a load's time and memory (JUCE's
    wrappers hand over up to 100 MB, or nearly 2 GB from a stream of unknown size). */
constexpr int maxStateChunkSize = 1024 * 1024;

/** The first eight bytes of a state chunk. */
struct StateChunkHeader
{
    juce::uint32 magic;
    juce::int32 length;
};

/** Fills destination with a chunk of the data's attributes: header, UTF-8 XML, one zero byte. */
void writeStateChunk (Data& data, juce::MemoryBlock& destination);

/** Loads the data's attributes from a chunk. Returns false, touching nothing, when the
    chunk is 8 bytes or shorter or larger than maxStateChunkSize, has another magic or a
    length that is not positive, or when the chunk writeStateChunk would write after loading
    it is larger than maxStateChunkSize; so every chunk taken saves as one that is taken again. */
bool readStateChunk (Data& data, const void* bytes, int size);
