#pragma once

#include <array>
#include <cstddef>
#include <atomic>
#include <vector>

/**
    The audio thread's copy of the input-channel mapping.

    The mapping list itself may be replaced (with another length) by a state
    load while blocks are processed; the audio thread therefore never reads it
    and reads this fixed-size copy instead. Each entry is one atomic int; an
    entry that names no input is stored as -1.

    Threads: publish from any non-audio thread (one at a time); getInputFor
    and fillChannelPointers from the audio thread.
*/
class ChannelMapSnapshot
{
public:
    static constexpr int maxChannels = 6;

    ChannelMapSnapshot();

    /** Copies up to maxChannels entries; positions the list does not reach get -1. */
    void publish (const std::vector<int>& mapping) noexcept;

    /** The input index for a device channel position, or -1. */
    int getInputFor (int position) const noexcept;

    /** Points every device channel k below numChannels at the input that feeds it,
        or at silence when its entry names no input of the block. At most
        maxChannels pointers are written. */
    void fillChannelPointers (float* const* inputs, int numInputs, const float* silence,
                              const float** destination, int numChannels) const noexcept;

private:
    std::array<std::atomic<int>, maxChannels> entries;
};
