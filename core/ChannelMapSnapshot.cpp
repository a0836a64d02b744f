/*
 * Keeps a fixed array of atomic input indices that a non-audio thread overwrites and the audio
 * thread reads entry by entry to pick each device channel's source buffer.
 */
#include "ChannelMapSnapshot.h"

// Starts as the identity mapping, so position k reads input k before any publish.
ChannelMapSnapshot::ChannelMapSnapshot()
{
    for (int i = 0; i < maxChannels; ++i)
        entries[(size_t) i].store (i);
}

void ChannelMapSnapshot::publish (const std::vector<int>& mapping) noexcept
{
    for (size_t i = 0; i < (size_t) maxChannels; ++i)
        entries[i].store (i < mapping.size() ? mapping[i] : -1, std::memory_order_relaxed);
}

int ChannelMapSnapshot::getInputFor (int position) const noexcept
{
    if (position < 0 || position >= maxChannels)
        return -1;

    return entries[(size_t) position].load (std::memory_order_relaxed);
}

void ChannelMapSnapshot::fillChannelPointers (float* const* inputs, int numInputs, const float* silence,
                                              const float** destination, int numChannels) const noexcept
{
    for (int k = 0; k < numChannels && k < maxChannels; ++k)
    {
        const auto input = getInputFor (k);
        // With entries {1, 0, -1} and two inputs, channel 0 reads input 1, channel 1 reads input 0
        // and channel 2 reads silence.
        destination[k] = (input >= 0 && input < numInputs) ? inputs[input] : silence;
    }
}
