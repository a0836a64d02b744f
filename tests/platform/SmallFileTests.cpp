#include "platform/SmallFile.h"
#include "support/FifoSwapper.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using platform::SmallFileRead;

const std::string content = "Norlix Dovra Vespin ASIO Driver\n";
constexpr size_t limit = 64;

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

std::string toStdString (const juce::MemoryBlock& bytes)
{
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

/** Builds what the path holds; returns why the case cannot run here, or nothing. */
using PathMaker = std::function<std::string (const juce::File& path)>;

PathMaker fileWith (std::string bytes)
{
    return [bytes] (const juce::File& path)
    {
        // replaceWithData deletes the file when given no bytes.
        EXPECT_TRUE (bytes.empty() ? path.create().wasOk() : path.replaceWithData (bytes.data(), bytes.size()));
        return std::string();
    };
}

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
    std::string expectedBytes;
};

void PrintTo (const SmallFileCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class SmallFile : public ::testing::TestWithParam<SmallFileCase>
{
protected:
    void TearDown() override
    {
        ::chmod (path.getFullPathName().toRawUTF8(), 0600);
        folder.deleteRecursively();
    }

    juce::File folder { testing_support::makeUniqueTemporaryFolder ("LinveroSmallFile") };
    juce::File path { folder.getChildFile ("list") };
};
} // namespace

TEST_P (SmallFile, ReadsOnlyASmallRegularFile)
{
    const auto skipReason = GetParam().make (path);

    if (! skipReason.empty())
        GTEST_SKIP() << skipReason;

    juce::MemoryBlock bytes ("left over", 9);
    const auto result = platform::readSmallFile (path, limit, bytes);

    EXPECT_STREQ (toString (result), toString (GetParam().expected));
    EXPECT_EQ (toStdString (bytes), GetParam().expectedBytes);
}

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
    EXPECT_EQ (platform::readSmallFile (juce::File(), limit, bytes), SmallFileRead::missing);
}

TEST (SmallFileOfFileInPlaceOfFolder, IsMissing)
{
    const auto folder = testing_support::makeUniqueTemporaryFolder ("LinveroSmallFile");
    ASSERT_TRUE (folder.getChildFile ("notAFolder").replaceWithText ("x"));

    juce::MemoryBlock bytes;
    EXPECT_EQ (platform::readSmallFile (folder.getChildFile ("notAFolder").getChildFile ("list"), limit, bytes), SmallFileRead::missing);
    folder.deleteRecursively();
}

// The path is swapped for a FIFO between the reads: checking the type first and then opening
// by name would block for ever in the opening of the FIFO.
TEST (SmallFileSwappedForFifo, EveryReadReturnsTheContentOrNothing)
{
    const auto folder = testing_support::makeUniqueTemporaryFolder ("LinveroSmallFile");
    const auto path = folder.getChildFile ("list");
    int numRead = 0, numNotRead = 0, numFifos = 0;

    {
        testing_support::FifoSwapper swapper (path, content);
        const testing_support::HangGuard guard ("Reading a file swapped for a FIFO", std::chrono::seconds (120));

        for (int i = 0; i < 200; ++i)
        {
            swapper.waitForNextSwap();
            juce::MemoryBlock bytes;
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
    }

    std::cout << numRead << " reads, " << numNotRead << " FIFOs refused, " << numFifos << " swaps" << std::endl;
    folder.deleteRecursively();
}
