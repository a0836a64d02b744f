/*
 * Stores one channel's samples in a fixed circular array whose read and write positions wrap
 * modulo capacity, with a flag that tells a full ring from an empty one when the two positions
 * meet. write and read each copy in at most two pieces: the run up to the array's end, then the
 * rest from index 0.
 */
#include "SampleRing.h"

SampleRing::SampleRing (juce::uint64 capacityInSamples)
    : data ((size_t) capacityInSamples, true),
      capacity (capacityInSamples)
{
}

juce::uint64 SampleRing::getNumReadable() const noexcept
{
    // write sets the flag when it catches up with the read position, and read and skip clear it.
    if (writePosition == readPosition)
        return full ? capacity : 0;

    if (writePosition > readPosition)
        return writePosition - readPosition;

    // Wrapped case: with capacity 8, read at 6 and write at 2, samples 6, 7, 0 and 1 are queued,
    // so the result is 2 + 8 - 6 = 4.
    return writePosition + capacity - readPosition;
}

static void copyOrClear (float* destination, const float* source, juce::uint64 count) noexcept
{
    if (source != nullptr)
        std::memcpy (destination, source, (size_t) count * sizeof (float));
    else
        std::memset (destination, 0, (size_t) count * sizeof (float));
}

juce::uint64 SampleRing::write (const float* source, juce::uint64 count) noexcept
{
    const auto amount = juce::jmin (getNumFree(), count);

    if (amount == 0)
        return 0;

    // With capacity 8, write at 6 and amount 4, two samples go to 6 and 7 and the remaining two go
    // to 0 and 1.
    const auto firstPiece = juce::jmin (amount, capacity - writePosition);
    copyOrClear (data + writePosition, source, firstPiece);
    writePosition = (writePosition + firstPiece) % capacity;

    if (firstPiece < amount)
    {
        const auto remainder = amount - firstPiece;
        // A null source stays null for the second piece, so both pieces are zero-filled.
        copyOrClear (data + writePosition, source != nullptr ? source + firstPiece : nullptr, remainder);
        writePosition = (writePosition + remainder) % capacity;
    }

    if (writePosition == readPosition)
        full = true;

    return amount;
}

juce::uint64 SampleRing::read (float* destination, juce::uint64 count) noexcept
{
    const auto amount = juce::jmin (getNumReadable(), count);

    if (amount == 0)
        return 0;

    // Any read of at least one sample leaves room behind it, so the ring can no longer be full.
    full = false;

    const auto firstPiece = juce::jmin (amount, capacity - readPosition);
    std::memcpy (destination, data + readPosition, (size_t) firstPiece * sizeof (float));
    readPosition = (readPosition + firstPiece) % capacity;

    if (firstPiece < amount)
    {
        const auto remainder = amount - firstPiece;
        std::memcpy (destination + firstPiece, data + readPosition, (size_t) remainder * sizeof (float));
        readPosition = (readPosition + remainder) % capacity;
    }

    return amount;
}

juce::uint64 SampleRing::skip (juce::uint64 count) noexcept
{
    const auto amount = juce::jmin (getNumReadable(), count);

    if (amount > 0)
    {
        full = false;
        readPosition = (readPosition + amount) % capacity;
    }

    return amount;
}

void SampleRing::reset() noexcept
{
    data.clear ((size_t) capacity);
    readPosition = 0;
    writePosition = 0;
    full = false;
}
