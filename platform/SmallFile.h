#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/**
    Reads a small file that another process may change at any moment (the settings
    file, the simulated device's lists) in one step: the file is opened without
    waiting, then what was opened is checked and read. A path swapped for a FIFO or a
    device between a check and the opening can therefore never block the caller.
    Replaces a small file so that the path holds either the old file or the new one,
    each whole, even when the disk fills up in between.

    A symbolic link is followed to its target when read. Platform.cpp chooses the
    system's version.

    Threads: a plain function, callable from any thread.
*/
namespace platform
{
/** What readSmallFile found. */
enum class SmallFileRead
{
    read,     // the bytes hold the whole file
    missing,  // nothing at the path, not even a link
    tooLarge, // a regular file larger than the limit
    notRead   // anything else: not a regular file, a link to nothing, no permission, a read error
};

/** Reads the regular file at the path, or the one a link there names, if it holds at most
    maxBytes bytes. bytes holds the file only when the result is SmallFileRead::read. */
SmallFileRead readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes);

/** Replaces the file with the bytes: they go to a new file in the same folder, which is
    flushed to the disk and then renamed over the old one (a link at the path is replaced,
    not its target). When any step fails (a full disk, a file-size limit, no permission)
    the old file stays as it was, the new one is removed, and the result tells why. */
juce::Result replaceSmallFile (const juce::File& file, const void* data, size_t numBytes);
} // namespace platform
