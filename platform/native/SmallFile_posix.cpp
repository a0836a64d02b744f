// POSIX systems: open without blocking, then look at what was opened; write with plain
// calls, whose short writes and errors JUCE's FileOutputStream does not report. Included
// by Platform.cpp.

#include <cerrno>
#include <ctime>
#include <system_error>
#include <dirent.h>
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

/** The name replaceSmallFile gives a new file beside the one it replaces. */
juce::String newFileName (const juce::String& fileName, juce::int64 number)
{
    return fileName + "." + juce::String::toHexString (number) + ".new";
}

/** Whether a name is one newFileName gives for the file name: "<name>.<1 to 16 hex digits>.new". */
bool isNewFileName (const juce::String& name, const juce::String& fileName)
{
    const auto prefix = fileName + ".";
    const juce::String suffix (".new");
    const auto numDigits = name.length() - prefix.length() - suffix.length();

    return numDigits >= 1 && numDigits <= 16 && name.startsWith (prefix) && name.endsWith (suffix)
           && name.substring (prefix.length(), prefix.length() + numDigits).containsOnly ("0123456789abcdef");
}

/** Removes the new files that earlier replacements of the file left behind when they were
    cut short. One that is younger than the age limit may be another process's at work. */
void removeLeftoverNewFiles (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    auto* directory = ::opendir (folder.getFullPathName().toRawUTF8());

    if (directory == nullptr)
        return;

    const auto fileName = file.getFileName();
    const auto folderDescriptor = ::dirfd (directory);
    const auto now = ::time (nullptr);

    while (const auto* entry = ::readdir (directory))
    {
        if (! isNewFileName (juce::String::fromUTF8 (entry->d_name), fileName))
            continue;

        struct stat info {};

        if (::fstatat (folderDescriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        if (S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
            && info.st_mtime <= now - leftoverNewFileAgeSeconds)
            ::unlinkat (folderDescriptor, entry->d_name, 0);
    }

    ::closedir (directory);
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

bool isReadOnlyFile (const juce::File& file)
{
    struct stat info {};

    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
           && (info.st_mode & S_IWUSR) == 0;
}

juce::Result replaceSmallFile (const juce::File& file, const void* data, size_t numBytes)
{
    if (file == juce::File())
        return juce::Result::fail ("No file given");

    removeLeftoverNewFiles (file);

    // The old file's permission bits, those of a link's target; the owner's write bit
    // alone decides, as a process running as root could write any file.
    struct stat old {};
    const auto hadFile = ::stat (file.getFullPathName().toRawUTF8(), &old) == 0;
    const auto permissions = hadFile ? (mode_t) (old.st_mode & 0777) : (mode_t) 0666;

    if (hadFile && (permissions & S_IWUSR) == 0)
        return juce::Result::fail ("Cannot write " + file.getFullPathName() + ": it is read-only");

    const auto folder = file.getParentDirectory();
    juce::File temporary;
    int fd = -1;

    // O_EXCL: a name that is taken, perhaps by a link planted there, is never opened.
    // Created with the old bits, which the umask can only narrow, so the new content is
    // never more open than the old one was.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile (newFileName (file.getFileName(), juce::Random().nextInt64()));
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, permissions);

        if (fd < 0 && errno != EEXIST)
            return failure ("Cannot create a file in " + folder.getFullPathName(), errno);
    }

    if (fd < 0)
        return juce::Result::fail ("Cannot create a file in " + folder.getFullPathName());

    // The umask may have narrowed the old bits; a file system without permissions that
    // refuses the change keeps what it shows, as long as that is no more open.
    auto error = 0;

    if (hadFile && ::fchmod (fd, permissions) != 0)
    {
        error = errno;
        struct stat created {};

        if (::fstat (fd, &created) == 0 && (created.st_mode & 0777 & ~permissions) == 0)
            error = 0;
    }

    if (error == 0 && ! writeNewFile (fd, data, numBytes))
        error = errno;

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
