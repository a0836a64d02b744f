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

bool isReadOnlyFile (const juce::File& file)
{
    return file.existsAsFile() && ! file.hasWriteAccess();
}

juce::Result replaceSmallFile (const juce::File& file, const void* data, size_t numBytes)
{
    if (file == juce::File())
        return juce::Result::fail ("No file given");

    if (isReadOnlyFile (file))
        return juce::Result::fail ("Cannot write " + file.getFullPathName() + ": it is read-only");

    // Deletes the new file unless it has replaced the old one.
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return juce::Result::fail ("Cannot write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage());

        out.write (data, numBytes);
        out.flush();

        if (out.getStatus().failed())
            return juce::Result::fail ("Cannot write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage());
    }

    // FileOutputStream reports a failed write, not a short one.
    if (temporary.getFile().getSize() != (juce::int64) numBytes)
        return juce::Result::fail ("Cannot write " + file.getFullPathName() + ": the disk is full");

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Cannot replace " + file.getFullPathName());

    return juce::Result::ok();
}
} // namespace platform
