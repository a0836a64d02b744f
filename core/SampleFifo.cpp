#include "SampleFifo.h"

#include <limits>

SampleFifo::SampleFifo() : capacityPerChannel (defaultCapacityPerChannel)
{
}

void SampleFifo::setNumChannels (juce::uint64 n)
{
    // Existing rings are deleted first, so a call with the current count still yields fresh rings.
    clear();
    numChannels = n;
    rings.reserve ((size_t) n);

    for (juce::uint64 i = 0; i < n; ++i)
        rings.push_back (std::make_unique<SampleRing> ((juce::uint64) capacityPerChannel));
}

void SampleFifo::reset() noexcept
{
    for (auto& ring : rings)
        ring->reset();
}

void SampleFifo::write (const float* const* channels, int numSourceChannels, int numSamples) noexcept
{
    if (rings.empty() || numSamples <= 0)
        return;

    int source = 0;

    for (auto& ring : rings)
    {
        // Null entries are skipped: with sources {a, nullptr, b}, ring 0 reads a and ring 1 reads
        // b, and rings past the sources get a null pointer.
        while (channels != nullptr && source < numSourceChannels && channels[source] == nullptr)
            ++source;

        const float* samples = nullptr;

        if (channels != nullptr && source < numSourceChannels)
            samples = channels[source++];

        ring->write (samples, (juce::uint64) numSamples);
    }
}

juce::uint64 SampleFifo::getNumReady() const noexcept
{
    if (rings.empty())
        return 0;

    // Starts at the largest value and takes the minimum over all rings, e.g. rings with 100 and 80
    // readable give 80.
    auto ready = std::numeric_limits<juce::uint64>::max();

    for (auto& ring : rings)
        ready = juce::jmin (ready, ring->getNumReadable());

    return ready;
}

SampleRing* SampleFifo::getRing (juce::uint64 index) const noexcept
{
    return index < rings.size() ? rings[(size_t) index].get() : nullptr;
}

void SampleFifo::clear()
{
    rings.clear();
    rings.shrink_to_fit();
    numChannels = 0;
}
