// Windows: a path cannot be swapped for a FIFO there, so JUCE's file classes do. Included by Platform.cpp.

namespace platform
{
SmallFileRead readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (file == juce::File() || ! file.exists())
        return SmallFileRead::missing;

    if (! file.existsAsFile())
        return SmallFileRead::notRead;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return SmallFileRead::notRead;

    if (in.getTotalLength() > (juce::int64) maxBytes)
        return SmallFileRead::tooLarge;

    // One byte past the limit shows a file that has grown since.
    const auto numRead = in.readIntoMemoryBlock (bytes, static_cast<juce::pointer_sized_int> (maxBytes) + 1);

    if (in.getStatus().failed())
    {
        bytes.reset();
        return SmallFileRead::notRead;
    }

    if (numRead > maxBytes)
    {
        bytes.reset();
        return SmallFileRead::tooLarge;
    }

    return SmallFileRead::read;
}
} // namespace platform
