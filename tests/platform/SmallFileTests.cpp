/*
 * Tests platform::readSmallFile and platform::replaceSmallFile against the real file system.
 * readSmallFile takes a path, a byte limit and a block to fill, and returns read, missing,
 * tooLarge or notRead. The block holds exactly the file's bytes on read and is emptied in every
 * other case, for regular files, links, folders, FIFOs, unreadable files and a path swapped for a
 * FIFO while it is read. replaceSmallFile must put a whole new file in place or leave the old one
 * untouched: under a file-size limit, in a read-only folder, through links and beside leftovers of
 * earlier saves. It must keep permission bits and report failures with the path in the message.
 * Each test works in its own unique temporary folder and deletes it afterwards.
 */
#include "platform/SmallFile.h"
#include "support/FifoSwapper.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using platform::SmallFileRead;

// One line, well under the limit.
const std::string content = "Norlix Dovra Vespin ASIO Driver\n";
// Small, so 64 and 65 bytes test the boundary cheaply.
constexpr size_t limit = 64;

// Used with EXPECT_STREQ so a mismatch prints names rather than enum numbers; "?" covers values
// outside the four.
const char* toString (SmallFileRead result)
{
    switch (result)
    {
        case SmallFileRead::read:     return "read";
        case SmallFileRead::missing:  return "missing";
        case SmallFileRead::tooLarge: return "tooLarge";
        case SmallFileRead::notRead:  return "notRead";
    }

    return "?";
}

// Copies exactly getSize bytes, embedded zeros included.
std::string toStdString (const juce::MemoryBlock& bytes)
{
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

/** Builds what the path holds; returns why the case cannot run here, or nothing. */
using PathMaker = std::function<std::string (const juce::File& path)>;

// A maker that never skips; the bytes are captured by value, so the lambda can run after the
// argument is gone.
PathMaker fileWith (std::string bytes)
{
    return [bytes] (const juce::File& path)
    {
        // replaceWithData deletes the file when given no bytes.
        EXPECT_TRUE (bytes.empty() ? path.create().wasOk() : path.replaceWithData (bytes.data(), bytes.size()));
        return std::string();
    };
}

// The target is stored as written, so a relative one such as "target" resolves against the link's
// own folder, not the working directory.
PathMaker linkTo (std::string target)
{
    return [target] (const juce::File& path)
    {
        std::filesystem::create_symlink (target, path.getFullPathName().toStdString());
        return std::string();
    };
}

struct SmallFileCase
{
    const char* name;
    PathMaker make;
    SmallFileRead expected;
    // What the block must hold after the call; on any result but read it is expected empty.
    std::string expectedBytes;
};

void PrintTo (const SmallFileCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class SmallFile : public ::testing::TestWithParam<SmallFileCase>
{
protected:
    // Gives the owner read and write again before deleting, since the Unreadable row leaves the
    // file at mode 0.
    void TearDown() override
    {
        ::chmod (path.getFullPathName().toRawUTF8(), 0600);
        folder.deleteRecursively();
    }

    // Each test gets a new folder, and path names an entry in it that the row's maker fills or
    // leaves absent.
    juce::File folder { testing_support::makeUniqueTemporaryFolder ("LinveroSmallFile") };
    juce::File path { folder.getChildFile ("list") };
};
} // namespace

TEST_P (SmallFile, ReadsOnlyASmallRegularFile)
{
    const auto skipReason = GetParam().make (path);

    if (! skipReason.empty())
        GTEST_SKIP() << skipReason;

    // The block starts non-empty, so the check sees whether readSmallFile clears it rather than
    // appending or keeping old bytes.
    juce::MemoryBlock bytes ("left over", 9);
    const auto result = platform::readSmallFile (path, limit, bytes);

    EXPECT_STREQ (toString (result), toString (GetParam().expected));
    EXPECT_EQ (toStdString (bytes), GetParam().expectedBytes);
}

// At the boundary, 64 bytes are read and 65 give tooLarge with nothing kept. A link to a regular
// file is followed, while folders, FIFOs, a link to a device and a dangling link all give notRead
// rather than missing.
INSTANTIATE_TEST_SUITE_P (
    Paths, SmallFile,
    ::testing::Values (
        SmallFileCase { "Missing", [] (const juce::File&) { return std::string(); }, SmallFileRead::missing, "" },
        SmallFileCase { "Empty", fileWith (""), SmallFileRead::read, "" },
        SmallFileCase { "Regular", fileWith (content), SmallFileRead::read, content },
        SmallFileCase { "AtTheLimit", fileWith (std::string (limit, 'x')), SmallFileRead::read, std::string (limit, 'x') },
        SmallFileCase { "PastTheLimit", fileWith (std::string (limit + 1, 'x')), SmallFileRead::tooLarge, "" },
        SmallFileCase { "Folder", [] (const juce::File& path) { EXPECT_TRUE (path.createDirectory().wasOk()); return std::string(); },
                        SmallFileRead::notRead, "" },
        SmallFileCase { "Fifo", [] (const juce::File& path) { EXPECT_EQ (::mkfifo (path.getFullPathName().toRawUTF8(), 0600), 0); return std::string(); },
                        SmallFileRead::notRead, "" },
        SmallFileCase { "LinkToFile", [] (const juce::File& path)
                        {
                            // The target is made beside path, and the link names it relatively.
                            fileWith (content) (path.getSiblingFile ("target"));
                            return linkTo ("target") (path);
                        },
                        SmallFileRead::read, content },
        SmallFileCase { "LinkToDevZero", linkTo ("/dev/zero"), SmallFileRead::notRead, "" },
        SmallFileCase { "DanglingLink", linkTo ("nowhere"), SmallFileRead::notRead, "" },
        SmallFileCase { "Unreadable", [] (const juce::File& path)
                        {
                            fileWith (content) (path);
                            EXPECT_EQ (::chmod (path.getFullPathName().toRawUTF8(), 0), 0);

                            // A privileged process (root in a container, for instance) reads it anyway.
                            if (::access (path.getFullPathName().toRawUTF8(), R_OK) == 0)
                                return std::string ("file permissions do not bind this process (running as root?)");

                            return std::string();
                        },
                        SmallFileRead::notRead, "" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (SmallFileOfNoPath, IsMissing)
{
    juce::MemoryBlock bytes;
    // A default File has an empty path, which counts as missing rather than notRead.
    EXPECT_EQ (platform::readSmallFile (juce::File(), limit, bytes), SmallFileRead::missing);
}

TEST (SmallFileOfFileInPlaceOfFolder, IsMissing)
{
    const auto folder = testing_support::makeUniqueTemporaryFolder ("LinveroSmallFile");
    ASSERT_TRUE (folder.getChildFile ("notAFolder").replaceWithText ("x"));

    juce::MemoryBlock bytes;
    // A regular file where a folder is expected also makes the path count as missing, not notRead.
    EXPECT_EQ (platform::readSmallFile (folder.getChildFile ("notAFolder").getChildFile ("list"), limit, bytes), SmallFileRead::missing);
    folder.deleteRecursively();
}

// The path is swapped for a FIFO between the reads: checking the type first and then opening
// by name would block for ever in the opening of a FIFO without writer, and reading what was
// opened without checking it would give what a FIFO's writer put there.
TEST (SmallFileSwappedForFifo, EveryReadReturnsTheContentOrNothing)
{
    using testing_support::FifoSwapper;
    const auto folder = testing_support::makeUniqueTemporaryFolder ("LinveroSmallFile");
    const auto path = folder.getChildFile ("list");
    int numRead = 0, numNotRead = 0, numFifos = 0, numFailures = 0;

    {
        FifoSwapper swapper (path, content);
        const testing_support::HangGuard guard ("Reading a file swapped for a FIFO", FifoSwapper::hangBound);

        for (const auto started = std::chrono::steady_clock::now(); FifoSwapper::keepReading (numRead, numNotRead, started);)
        {
            swapper.waitForNextSwap();
            juce::MemoryBlock bytes;
            // Each call must give either the file's whole content or notRead with an empty block;
            // missing, tooLarge or partial content fail.
            const auto result = platform::readSmallFile (path, limit, bytes);

            if (result == SmallFileRead::read)
            {
                ++numRead;
                EXPECT_EQ (toStdString (bytes), content);
            }
            else
            {
                ++numNotRead;
                EXPECT_STREQ (toString (result), toString (SmallFileRead::notRead));
                EXPECT_EQ (bytes.getSize(), 0u);
            }
        }

        numFifos = swapper.getNumFifos();
        numFailures = swapper.getNumFailures();
    }

    std::cout << numRead << " reads, " << numNotRead << " FIFOs refused, " << numFifos << " swaps" << std::endl;
    // Removed only after the swapper's block has ended, so nothing is still being swapped inside
    // it.
    folder.deleteRecursively();

    ASSERT_EQ (numFailures, 0) << "no FIFO could be put in place";
    EXPECT_GE (numRead, FifoSwapper::numMeetingsWanted) << "reads of the regular file";
    EXPECT_GE (numNotRead, FifoSwapper::numMeetingsWanted) << "reads that met a FIFO";
}

//==============================================================================
namespace
{
// A newline every 64 bytes makes the data line-shaped; for example, size 130 puts newlines at 0,
// 64 and 128, and size 0 gives an empty string.
std::string bytesOfSize (size_t numBytes, char fill)
{
    std::string bytes (numBytes, fill);

    for (size_t i = 0; i < numBytes; i += 64)
        bytes[i] = '\n';

    return bytes;
}

std::string contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return toStdString (bytes);
}

ino_t inodeOf (const juce::File& file)
{
    struct stat info {};
    // stat follows links; gives 0 when stat fails, so an absent file reads as 0.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

struct ReplaceCase
{
    const char* name;
    size_t oldSize;     // 0: no file before
    size_t newSize;
    rlim_t sizeLimit;   // 0: none
    // Whether the save must succeed.
    bool replaced;
};

void PrintTo (const ReplaceCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class ReplaceSmallFile : public ::testing::TestWithParam<ReplaceCase>
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder { testing_support::makeUniqueTemporaryFolder ("LinveroSmallFile") };
    juce::File path { folder.getChildFile ("globalconfig.xml") };
};
} // namespace

// A file-size limit stops a write part way, as a full disk does: the first write call is
// short, the next one fails. The old file must stay whole and nothing else may be left.
TEST_P (ReplaceSmallFile, ReplacesWholeOrLeavesTheOldFile)
{
    const auto& c = GetParam();
    const auto before = bytesOfSize (c.oldSize, 'o');
    const auto after = bytesOfSize (c.newSize, 'n');

    // An old size of 0 means the path starts absent, so oldInode is 0.
    if (c.oldSize > 0)
    {
        ASSERT_TRUE (path.replaceWithData (before.data(), before.size()));
    }

    const auto oldInode = inodeOf (path);
    auto result = juce::Result::ok();

    {
        // The limit lives only for the call, so the checks and cleanup afterwards are not limited.
        std::optional<testing_support::ScopedFileSizeLimit> limit;

        if (c.sizeLimit > 0)
        {
            limit.emplace (c.sizeLimit);
            // If the limit could not be set, the row would test nothing, so the test stops here.
            ASSERT_TRUE (limit->isActive());
        }

        result = platform::replaceSmallFile (path, after.data(), after.size());
    }

    EXPECT_EQ (result.wasOk(), c.replaced) << result.getErrorMessage();

    // Only the settings file may remain, either after success or after a failure that had an old
    // file; a failed new file must leave the folder empty.
    const auto expectedNames = c.replaced || c.oldSize > 0 ? juce::StringArray ("globalconfig.xml") : juce::StringArray();
    EXPECT_EQ (testing_support::listFolder (folder), expectedNames) << "no other file is left behind";

    if (c.replaced)
    {
        EXPECT_EQ (contentOf (path), after);

        if (c.oldSize > 0)
        {
            // A changed inode shows the old file was replaced by a new one rather than rewritten
            // in place.
            EXPECT_NE (inodeOf (path), oldInode) << "a new file took the old one's place";
        }
    }
    else
    {
        EXPECT_TRUE (result.getErrorMessage().contains (path.getFullPathName())) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains ("too large")) << result.getErrorMessage();
        // Size is compared first, so a truncated file shows as a short number before the long
        // content comparison.
        EXPECT_EQ (contentOf (path).size(), before.size());
        EXPECT_EQ (contentOf (path), before);
        EXPECT_EQ (inodeOf (path), oldInode);
    }
}

// WithinTheLimit writes exactly 8192 bytes under a limit of 8192 and succeeds, while
// OneBytePastTheLimit needs 8193 and fails. SmallPastASmallLimit fails a 2000-byte save under a
// limit of 1000, even though it is smaller than the old 3000.
INSTANTIATE_TEST_SUITE_P (
    Sizes, ReplaceSmallFile,
    ::testing::Values (
        ReplaceCase { "NewFile", 0, 300, 0, true },
        ReplaceCase { "Larger", 20000, 30000, 0, true },
        ReplaceCase { "Smaller", 20000, 100, 0, true },
        ReplaceCase { "Empty", 100, 0, 0, true },
        ReplaceCase { "WithinTheLimit", 20000, 8192, 8192, true },
        ReplaceCase { "PastTheLimit", 20000, 20000, 8192, false },
        ReplaceCase { "OneBytePastTheLimit", 100, 8193, 8192, false },
        ReplaceCase { "SmallPastASmallLimit", 3000, 2000, 1000, false },
        ReplaceCase { "NewFilePastTheLimit", 0, 20000, 8192, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (ReplaceSmallFileInFolderNotWritable, FailsAndLeavesTheFile)
{
    const auto folder = testing_support::makeUniqueTemporaryFolder ("LinveroSmallFile");
    const auto path = folder.getChildFile ("list");
    ASSERT_TRUE (path.replaceWithText (content));
    // 0555 lets the folder be listed and its files read, but no entry be created, renamed or
    // removed in it.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    // A privileged process (root in a container, for instance) writes there anyway.
    const auto bound = ::access (folder.getFullPathName().toRawUTF8(), W_OK) != 0;
    const auto result = platform::replaceSmallFile (path, "new", 3);
    const auto names = testing_support::listFolder (folder);
    const auto after = contentOf (path);

    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    folder.deleteRecursively();

    if (! bound)
        GTEST_SKIP() << "file permissions do not bind this process (running as root?)";

    EXPECT_TRUE (result.failed());
    // The message must name the folder, not only the file.
    EXPECT_TRUE (result.getErrorMessage().contains (folder.getFullPathName())) << result.getErrorMessage();
    EXPECT_EQ (after, content);
    EXPECT_EQ (names, juce::StringArray ("list"));
}

//==============================================================================
namespace
{
mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    // Includes the setuid, setgid and sticky bits; stat follows links, so a link reports its
    // target's bits, and 0 means stat failed.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : (mode_t) 0;
}

/** Sets the time a file (or a link itself) was last changed to the given seconds ago. */
void makeOlder (const juce::File& file, int seconds)
{
    timespec times[2] {};
    // times[0] is the access time and times[1] the modification time, both set to now minus
    // seconds; for example, 3600 makes the entry an hour old.
    times[0].tv_sec = times[1].tv_sec = ::time (nullptr) - seconds;
    EXPECT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, AT_SYMLINK_NOFOLLOW), 0);
}

/** Something beside the settings file that looks more or less like a new file of a save. */
enum class Beside
{
    nothing,
    file,
    link,
    folder
};

struct KeepCase
{
    const char* name;
    mode_t oldMode;        // the old file's bits (the link's target's); 0: no old file
    bool throughLink;      // the path is a link to the old file
    // Set in SetUp for the whole test.
    mode_t umaskToUse;
    bool replaced;
    mode_t expectedMode;   // what the path holds afterwards
    Beside beside;
    const char* besideName;
    // Age of the entry beside the file; 0 means just written.
    int besideAgeSeconds;
    // Whether the save must remove that entry.
    bool besideRemoved;
};

void PrintTo (const KeepCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class ReplaceSmallFileKeeps : public ::testing::TestWithParam<KeepCase>
{
protected:
    // umask is process-wide, so the previous one is kept and put back in TearDown for later tests.
    void SetUp() override { previousUmask = ::umask (GetParam().umaskToUse); }

    void TearDown() override
    {
        ::umask (previousUmask);
        folder.deleteRecursively();
    }

    mode_t previousUmask = 0;
    juce::File folder { testing_support::makeUniqueTemporaryFolder ("LinveroSmallFile") };
    juce::File path { folder.getChildFile ("globalconfig.xml") };
};
} // namespace

// The user's permissions survive a save, a read-only file is not replaced, and what saves
// that were killed left beside the file goes with the next one; a name of another kind, a
// new file still being written by another process, a link or a folder stay.
TEST_P (ReplaceSmallFileKeeps, PermissionsAndRemovesOnlyLeftovers)
{
    const auto& c = GetParam();
    const std::string before = "old\n", after = "new\n";
    // Through a link, the old content lives in target.xml and path is a relative link to it.
    const auto old = c.throughLink ? folder.getChildFile ("target.xml") : path;
    juce::StringArray expectedNames ("globalconfig.xml");

    if (c.oldMode != 0)
    {
        ASSERT_TRUE (old.replaceWithData (before.data(), before.size()));
        ASSERT_EQ (::chmod (old.getFullPathName().toRawUTF8(), c.oldMode), 0);
    }

    if (c.throughLink)
    {
        std::filesystem::create_symlink ("target.xml", path.getFullPathName().toStdString());
        expectedNames.add ("target.xml");
    }

    // A leftover is a regular file named after the settings file with a dot, 1 to 16 lower-case
    // hex digits and ".new". One an hour old is removed, even when the save itself is refused. One
    // just written, 17 digits, upper case, another name, a link or a folder all stay.
    if (c.beside != Beside::nothing)
    {
        const auto other = folder.getChildFile (c.besideName);

        if (c.beside == Beside::file)
            ASSERT_TRUE (other.replaceWithText ("half a save"));
        else if (c.beside == Beside::link)
            std::filesystem::create_symlink ("target.xml", other.getFullPathName().toStdString());
        else
            ASSERT_TRUE (other.createDirectory().wasOk());

        // A killed save's file stays as it was last written; its age is the time since.
        makeOlder (other, c.besideAgeSeconds);

        if (! c.besideRemoved)
            expectedNames.add (c.besideName);
    }

    // Sorted case-sensitively, the order the folder listing is compared in.
    expectedNames.sort (false);
    const auto oldInode = inodeOf (path);
    const auto result = platform::replaceSmallFile (path, after.data(), after.size());

    EXPECT_EQ (result.wasOk(), c.replaced) << result.getErrorMessage();
    // stat follows path, so after a link save the mode checked is that of whatever path leads to.
    EXPECT_EQ (modeOf (path), c.expectedMode) << std::oct << modeOf (path);
    EXPECT_EQ (testing_support::listFolder (folder), expectedNames);

    if (c.replaced)
    {
        EXPECT_EQ (contentOf (path), after);
    }
    else
    {
        // A refused save reports "read-only" and leaves the same inode with the old content.
        EXPECT_TRUE (result.getErrorMessage().contains ("read-only")) << result.getErrorMessage();
        EXPECT_EQ (contentOf (path), before);
        EXPECT_EQ (inodeOf (path), oldInode);
    }
}

// ReadableUnderANarrowUmask keeps 0644 although umask 077 alone would give 0600, while
// NewFileHasTheDefaultBits gets 0666 & ~027 = 0640. OwnerReadOnly at 0466 is refused although
// group and others may write, so the owner's write bit decides.
INSTANTIATE_TEST_SUITE_P (
    Saves, ReplaceSmallFileKeeps,
    ::testing::Values (
        KeepCase { "Private", 0600, false, 022, true, 0600, Beside::nothing, "", 0, false },
        KeepCase { "GroupReadable", 0640, false, 022, true, 0640, Beside::nothing, "", 0, false },
        KeepCase { "ReadableUnderANarrowUmask", 0644, false, 077, true, 0644, Beside::nothing, "", 0, false },
        KeepCase { "ReadOnly", 0444, false, 022, false, 0444, Beside::nothing, "", 0, false },
        KeepCase { "OwnerReadOnly", 0466, false, 022, false, 0466, Beside::nothing, "", 0, false },
        KeepCase { "PrivateThroughALink", 0600, true, 022, true, 0600, Beside::nothing, "", 0, false },
        KeepCase { "ReadOnlyThroughALink", 0444, true, 022, false, 0444, Beside::nothing, "", 0, false },
        KeepCase { "NewFileHasTheDefaultBits", 0, false, 027, true, 0640, Beside::nothing, "", 0, false },
        KeepCase { "LeftoverRemoved", 0600, false, 022, true, 0600, Beside::file, "globalconfig.xml.1f3a9c0d2e4b5a67.new", 3600, true },
        KeepCase { "ShortLeftoverRemoved", 0644, false, 022, true, 0644, Beside::file, "globalconfig.xml.7.new", 3600, true },
        KeepCase { "LeftoverBesideAReadOnlyFileRemoved", 0444, false, 022, false, 0444, Beside::file, "globalconfig.xml.ab12.new", 3600, true },
        KeepCase { "NewFileOfASaveAtWorkKept", 0600, false, 022, true, 0600, Beside::file, "globalconfig.xml.c0ffee.new", 0, false },
        KeepCase { "OtherNameKept", 0600, false, 022, true, 0600, Beside::file, "globalconfig.xml.notes.new", 3600, false },
        KeepCase { "FreshOtherNameKept", 0600, false, 022, true, 0600, Beside::file, "globalconfig.xml.new", 0, false },
        KeepCase { "OtherFilesLeftoverKept", 0600, false, 022, true, 0600, Beside::file, "globalconfig.xmlx.ab12.new", 3600, false },
        KeepCase { "UpperCaseDigitsKept", 0600, false, 022, true, 0600, Beside::file, "globalconfig.xml.AB12.new", 3600, false },
        KeepCase { "SeventeenDigitsKept", 0600, false, 022, true, 0600, Beside::file, "globalconfig.xml.1f3a9c0d2e4b5a678.new", 3600, false },
        KeepCase { "LinkNamedAsLeftoverKept", 0600, false, 022, true, 0600, Beside::link, "globalconfig.xml.ab12.new", 3600, false },
        KeepCase { "FolderNamedAsLeftoverKept", 0600, false, 022, true, 0600, Beside::folder, "globalconfig.xml.ab12.new", 3600, false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
