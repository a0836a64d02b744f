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

/** Whether the file at the path, or the one a link there names, is one the user made
    read-only: its owner may not write it. Decided on the permission bits alone, not on
    whether this process may write it (a process running as root may write any file).
    False when there is no such file. */
bool isReadOnlyFile (const juce::File& file);

/** Replaces the file with the bytes: they go to a new file in the same folder, which is
    flushed to the disk and then renamed over the old one (a link at the path is replaced,
    not its target). The new file gets the old file's permission bits (the bits of the file
    a link names); with no old file it gets the default ones. A read-only file (isReadOnlyFile)
    is not replaced. When any step fails (a full disk, a file-size limit, no permission)
    the old file stays as it was, the new one is removed, and the result tells why.
    New files of earlier replacements of the same file that never took its place (the
    process was killed) are removed first: regular files of this user beside it, named as
    this function names them and unchanged for leftoverNewFileAgeSeconds, so that one another
    process is writing at the time is never touched. */
juce::Result replaceSmallFile (const juce::File& file, const void* data, size_t numBytes);

/** How long a new file of replaceSmallFile must have been left unchanged before a later
    replacement takes it for a leftover; a replacement writes its file in far less. */
inline constexpr int leftoverNewFileAgeSeconds = 10 * 60;
} // namespace platform
