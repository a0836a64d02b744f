#pragma once

#include <juce_core/juce_core.h>

/**
    One channel's ring buffer of 32-bit float samples.

    Equal read and write positions mean empty while the full flag is clear and
    full while it is set. A write stores only what fits and drops the rest of
    its block; a read takes at most what is queued. Storage is allocated once,
    by the constructor.

    Threads: none of its own; the owning SampleFifo is guarded by its user's lock.
*/
class SampleRing
{
public:
    /** Makes an empty ring of the given capacity, filled with zeros. */
    explicit SampleRing (juce::uint64 capacityInSamples);

    /** Queues up to count samples from source (zeros when source is null) and
        returns how many were stored. */
    juce::uint64 write (const float* source, juce::uint64 count) noexcept;

    /** Copies up to count queued samples to destination and returns how many it copied. */
    juce::uint64 read (float* destination, juce::uint64 count) noexcept;

    /** Drops up to count queued samples and returns how many it dropped. */
    juce::uint64 skip (juce::uint64 count) noexcept;

    /** Empties the ring and fills its storage with zeros. */
    void reset() noexcept;

    /** The number of samples that can be read. */
    juce::uint64 getNumReadable() const noexcept;
    /** The number of samples that can be written. */
    juce::uint64 getNumFree() const noexcept { return capacity - getNumReadable(); }

    juce::uint64 getCapacity() const noexcept { return capacity; }
    juce::uint64 getReadPosition() const noexcept { return readPosition; }
    juce::uint64 getWritePosition() const noexcept { return writePosition; }
    bool isFull() const noexcept { return full; }

private:
    juce::HeapBlock<float> data;
    juce::uint64 capacity;
    juce::uint64 readPosition = 0;
    juce::uint64 writePosition = 0;
    bool full = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleRing)
};
