// POSIX systems: open without blocking, then look at what was opened; write with plain
// calls, whose short writes and errors JUCE's FileOutputStream does not report. Included
// by Platform.cpp.

#include <cerrno>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int fdToUse) : fd (fdToUse) {}
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    const int fd;

    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};

juce::Result failure (const juce::String& what, int error)
{
    return juce::Result::fail (what + ": " + juce::String (std::generic_category().message (error)));
}

bool writeAll (int fd, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto n = ::write (fd, data, numBytes);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            if (n == 0)
                errno = ENOSPC;

            return false;
        }

        data += n;
        numBytes -= (size_t) n;
    }

    return true;
}

/** Writes and flushes a new file; errno tells why when it fails. */
bool writeNewFile (int fd, const void* data, size_t numBytes)
{
    if (! writeAll (fd, static_cast<const char*> (data), numBytes))
        return false;

    while (::fsync (fd) != 0)
        if (errno != EINTR)
            return false;

    return true;
}
} // namespace

SmallFileRead readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (file == juce::File())
        return SmallFileRead::missing;

    const auto path = file.getFullPathName();

    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const ScopedDescriptor descriptor (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));

    if (descriptor.fd < 0)
    {
        const auto openError = errno;
        struct stat info {};

        if ((openError == ENOENT || openError == ENOTDIR) && ::lstat (path.toRawUTF8(), &info) != 0)
            return SmallFileRead::missing;

        return SmallFileRead::notRead;
    }

    struct stat info {};

    if (::fstat (descriptor.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return SmallFileRead::notRead;

    if ((unsigned long long) info.st_size > (unsigned long long) maxBytes)
        return SmallFileRead::tooLarge;

    // One byte more than the size found, to notice a file that has grown since.
    bytes.setSize ((size_t) info.st_size + 1);
    size_t numRead = 0;

    while (numRead < bytes.getSize())
    {
        const auto n = ::read (descriptor.fd, static_cast<char*> (bytes.getData()) + numRead, bytes.getSize() - numRead);

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
        {
            bytes.reset();
            return SmallFileRead::notRead;
        }

        if (n == 0)
            break;

        numRead += (size_t) n;

        if (numRead == bytes.getSize() && numRead <= maxBytes)
            bytes.setSize (juce::jmin (bytes.getSize() * 2, maxBytes + 1));
    }

    if (numRead > maxBytes)
    {
        bytes.reset();
        return SmallFileRead::tooLarge;
    }

    bytes.setSize (numRead);
    return SmallFileRead::read;
}

juce::Result replaceSmallFile (const juce::File& file, const void* data, size_t numBytes)
{
    if (file == juce::File())
        return juce::Result::fail ("No file given");

    const auto folder = file.getParentDirectory();
    juce::File temporary;
    int fd = -1;

    // O_EXCL: a name that is taken, perhaps by a link planted there, is never opened.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile (file.getFileName() + "." + juce::String::toHexString (juce::Random().nextInt64()) + ".new");
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);

        if (fd < 0 && errno != EEXIST)
            return failure ("Cannot create a file in " + folder.getFullPathName(), errno);
    }

    if (fd < 0)
        return juce::Result::fail ("Cannot create a file in " + folder.getFullPathName());

    auto error = writeNewFile (fd, data, numBytes) ? 0 : errno;

    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error == 0 && ::rename (temporary.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        error = errno;

    if (error != 0)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return failure ("Cannot write " + file.getFullPathName(), error);
    }

    // The rename itself reaches the disk with the folder. A file system that cannot flush a
    // folder has replaced the file all the same, so a failure here is not one of the file.
    const ScopedDescriptor folderDescriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (folderDescriptor.fd >= 0)
        ::fsync (folderDescriptor.fd);

    return juce::Result::ok();
}
} // namespace platform
