// POSIX systems: open without blocking, then look at what was opened. Included by Platform.cpp.

#include <cerrno>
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
} // namespace platform
