#pragma once

#include "SampleRing.h"

#include <memory>
#include <vector>

/**
    The per-channel sample FIFO between the host's audio thread and the
    device's callback: one SampleRing per device channel.

    A write queues the same number of samples on every ring (dropping what
    does not fit); the device side reads getNumReady() samples from every
    ring, so the channels stay aligned sample for sample.

    Threads: not thread-safe; the device link guards every access with its
    FIFO lock. Only setNumChannels and clear allocate or free memory.
*/
class SampleFifo
{
public:
    /** Samples per channel: about 0.3 s to 0.7 s at the device's rates. */
    static constexpr int defaultCapacityPerChannel = 30720;

    /** A FIFO of the default capacity per channel, with no channels. */
    SampleFifo();

    /** Replaces all rings by n new, empty and silent rings. */
    void setNumChannels (juce::uint64 n);

    /** Empties every ring and fills it with zeros; the channel count stays. */
    void reset() noexcept;

    /** Queues numSamples samples on every ring. Ring k takes the k-th non-null
        pointer among the first numChannels entries of channels; a ring for
        which the source has no channel gets silence. */
    void write (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** The number of samples that every ring can deliver; 0 with no rings. */
    juce::uint64 getNumReady() const noexcept;

    juce::uint64 getNumChannels() const noexcept { return numChannels; }

    /** The ring of a channel, or nullptr when the index is not below the channel count. */
    SampleRing* getRing (juce::uint64 index) const noexcept;

    int getCapacityPerChannel() const noexcept { return capacityPerChannel; }

    /** Deletes every ring. */
    void clear();

private:
    const int capacityPerChannel;
    juce::uint64 numChannels = 0;
    std::vector<std::unique_ptr<SampleRing>> rings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleFifo)
};
