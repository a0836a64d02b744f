/*
 * Checks the global settings file: where it lies below a given application-data folder, how
 * loadGlobalConfig sets the process-wide autoUpdateCheckEnabled from the first AutoUpdateCheck
 * child of the root, and how saveGlobalConfig writes the flag back by updating that entry in
 * place, appending it, or writing a fresh document. The fixture gives each test its own temporary
 * folder and restores the flag afterwards, so no test sees another's files or flag. Parameterised
 * suites run the same load-then-save sequence over attribute values, unreadable contents and
 * whatever the settings path holds: folders, links, FIFOs, size and nesting limits, and document
 * type declarations. After each step they check what getGlobalConfigProblem and
 * getGlobalConfigError report. Two longer tests cover a file swapped for a FIFO while loads and
 * saves run, and a save cut short by a file-size limit.
 */
#include "core/GlobalConfig.h"
#include "core/InterfaceTexts.h"
#include "support/FifoSwapper.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A fresh folder below the system's temporary folder standing in for the user's
    application-data folder; removed again with everything in it. Also puts the
    process-wide flag back. */
class GlobalConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Captured before anything here can fail, so TearDown always restores the value the
        // process had before this test.
        savedFlag = autoUpdateCheckEnabled;
        // A unique name, since test processes run in parallel.
        appData = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("LinveroGlobalConfigTest-" + juce::Uuid().toString());
        // TearDown deletes this folder recursively, so it must be one this test created and not an
        // existing folder that happens to share the name.
        ASSERT_FALSE (appData.exists());
        ASSERT_TRUE (appData.createDirectory().wasOk());
        // Only the path is derived here; the maker and product folders above the file are not
        // created, and the fresh-document test relies on their absence.
        settingsFile = getGlobalConfigFile (appData);
    }

    void TearDown() override
    {
        // Some cases make a folder read-only; what it holds can only be removed once it is writable again.
        std::error_code error;

        // Every call takes an error_code, so a failure while walking or changing permissions is
        // ignored instead of throwing in TearDown. Owner permissions are added to each directory
        // so deleteRecursively can enter and empty folders that a case set to 0555. Links are
        // skipped because changing permissions through a link would change its target instead.
        for (const auto& entry : std::filesystem::recursive_directory_iterator (appData.getFullPathName().toStdString(), error))
            if (entry.is_directory (error) && ! entry.is_symlink (error))
                std::filesystem::permissions (entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);

        // The flag is restored after the files are gone, so TearDown always restores it.
        appData.deleteRecursively();
        autoUpdateCheckEnabled = savedFlag;
    }

    // Creates the maker and product folders first, since SetUp does not. A failed ASSERT here
    // returns only from this helper, and the test goes on.
    void writeSettings (const juce::String& content)
    {
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (settingsFile.replaceWithText (content));
    }

    // Writes raw bytes for content a juce::String cannot carry unchanged, such as ill-formed
    // UTF-8.
    void writeSettingsBytes (const std::string& bytes)
    {
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (settingsFile.replaceWithData (bytes.data(), bytes.size()));
    }

    // Gives nullptr when the file is missing or JUCE cannot parse a document from it.
    std::unique_ptr<juce::XmlElement> readBack() const
    {
        return juce::XmlDocument::parse (settingsFile);
    }

    /** Loads with the flag set to each value first; returns the flag after each load. */
    std::pair<bool, bool> loadFromBothStarts()
    {
        // Starting once from false and once from true tells the two outcomes apart: (false, true)
        // means the load left the flag alone, and (x, x) means the file's value x was read. For
        // example, a file holding enabled="0" gives (false, false).
        autoUpdateCheckEnabled = false;
        loadGlobalConfig (settingsFile);
        const auto fromFalse = autoUpdateCheckEnabled;

        autoUpdateCheckEnabled = true;
        loadGlobalConfig (settingsFile);
        return { fromFalse, autoUpdateCheckEnabled };
    }

    // Defaults to true only until SetUp overwrites it with the live flag.
    bool savedFlag = true;
    juce::File appData, settingsFile;
};

/** The German interface texts for its life; none after, as a test process starts. */
struct ScopedGermanTexts
{
    ScopedGermanTexts() { loadInterfaceTexts ("de-DE"); }
    // With no mappings, juce::translate returns its argument unchanged, which is the state every
    // other test expects.
    ~ScopedGermanTexts() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};

// Only direct children are listed, in document order, so comparing the arrays checks both which
// entries were kept and their order.
juce::StringArray childTagNames (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (auto* child : element.getChildIterator())
        names.add (child->getTagName());

    return names;
}
} // namespace

//==============================================================================
TEST_F (GlobalConfigTest, LocationIsBelowMakerAndProductFolders)
{
    // The file is globalconfig.xml in Linvero in Norlix, directly below whatever folder was passed
    // in.
    EXPECT_EQ (settingsFile.getFileName(), "globalconfig.xml");
    EXPECT_EQ (settingsFile.getParentDirectory().getFileName(), "Linvero");
    EXPECT_EQ (settingsFile.getParentDirectory().getParentDirectory().getFileName(), "Norlix");
    EXPECT_EQ (settingsFile.getParentDirectory().getParentDirectory().getParentDirectory(), appData);
    EXPECT_FALSE (settingsFile.getFullPathName().containsChar ('\\'));

    // Without an argument, the location is derived from the user's application-data folder.
    const auto defaultFile = getGlobalConfigFile();
    EXPECT_EQ (defaultFile, getGlobalConfigFile (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));
    EXPECT_TRUE (defaultFile.getFullPathName().endsWith (juce::String ("Norlix") + juce::File::getSeparatorString()
                                                         + "Linvero" + juce::File::getSeparatorString() + "globalconfig.xml"));
}

TEST_F (GlobalConfigTest, FlagIsTrueAtLoad)
{
    // TearDown restores the flag after every test, so whatever order the tests run in, this sees
    // the value the process started with.
    EXPECT_TRUE (savedFlag);
}

TEST_F (GlobalConfigTest, WriteWithoutFileCreatesFoldersAndFreshDocument)
{
    // The save itself must create the Norlix and Linvero folders.
    ASSERT_FALSE (settingsFile.getParentDirectory().exists());

    autoUpdateCheckEnabled = true;
    saveGlobalConfig (settingsFile);

    ASSERT_TRUE (settingsFile.existsAsFile());
    EXPECT_TRUE (settingsFile.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    auto root = readBack();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "NorlixLinvero");
    ASSERT_EQ (root->getNumChildElements(), 1);

    auto* entry = root->getChildElement (0);
    EXPECT_EQ (entry->getTagName(), "AutoUpdateCheck");
    EXPECT_EQ (entry->getNumAttributes(), 1);
    EXPECT_EQ (entry->getStringAttribute ("enabled"), "1");

    // The settings file is the only entry in its folder, so any temporary file used while writing
    // has been removed or renamed.
    EXPECT_EQ (settingsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file is left behind";
}

TEST_F (GlobalConfigTest, WrittenFlagIsReadBack)
{
    // Each round saves a value and then sets the opposite before loading, so the load can only
    // pass by reading what was just written. The sequence covers both directions of change.
    for (const auto flag : { false, true, false })
    {
        autoUpdateCheckEnabled = flag;
        saveGlobalConfig (settingsFile);
        EXPECT_EQ (readBack()->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled"), flag ? "1" : "0");

        autoUpdateCheckEnabled = ! flag;
        loadGlobalConfig (settingsFile);
        EXPECT_EQ (autoUpdateCheckEnabled, flag);
    }
}

TEST_F (GlobalConfigTest, WriteKeepsOtherContentAndUpdatesEntryInPlace)
{
    // The root has a different tag and its own attribute, and the entry carries an extra
    // attribute. The save must keep all of them and their order, and change only enabled.
    writeSettings ("<?xml version=\"1.0\"?>\n"
                   "<Settings version=\"3\">\n"
                   "  <Other a=\"b\"><Inner/></Other>\n"
                   "  <AutoUpdateCheck extra=\"x\" enabled=\"1\"/>\n"
                   "  <Tail>text</Tail>\n"
                   "</Settings>\n");

    autoUpdateCheckEnabled = false;
    saveGlobalConfig (settingsFile);

    auto root = readBack();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Settings");
    EXPECT_EQ (root->getStringAttribute ("version"), "3");
    EXPECT_EQ (childTagNames (*root), juce::StringArray ({ "Other", "AutoUpdateCheck", "Tail" }));
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("a"), "b");
    EXPECT_NE (root->getChildElement (0)->getChildByName ("Inner"), nullptr);
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("extra"), "x");
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("enabled"), "0");
    EXPECT_EQ (root->getChildElement (2)->getAllSubText(), "text");
}

TEST_F (GlobalConfigTest, WriteAppendsMissingEntryLast)
{
    // A document without the entry gets one as its last child.
    writeSettings ("<Settings><First/><Second/></Settings>");

    autoUpdateCheckEnabled = true;
    saveGlobalConfig (settingsFile);

    auto root = readBack();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (childTagNames (*root), juce::StringArray ({ "First", "Second", "AutoUpdateCheck" }));
    EXPECT_EQ (root->getChildElement (2)->getStringAttribute ("enabled"), "1");
}

TEST_F (GlobalConfigTest, OnlyFirstOfTwoEntriesIsReadAndWritten)
{
    // The load takes the first entry, so both starts give false. The saves then touch only the
    // first entry: saving true makes it "1", while the second already was "1". Saving false then
    // turns the first to "0" and leaves the second at "1".
    writeSettings ("<NorlixLinvero><AutoUpdateCheck enabled=\"0\"/><AutoUpdateCheck enabled=\"1\"/></NorlixLinvero>");

    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, false));

    autoUpdateCheckEnabled = true;
    saveGlobalConfig (settingsFile);

    auto root = readBack();
    ASSERT_EQ (root->getNumChildElements(), 2);
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("enabled"), "1");
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("enabled"), "1");

    autoUpdateCheckEnabled = false;
    saveGlobalConfig (settingsFile);

    root = readBack();
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("enabled"), "0");
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("enabled"), "1");
}

TEST_F (GlobalConfigTest, NestedEntryIsNotFound)
{
    // Only direct children of the root count. The nested entry is neither read nor changed, and
    // the save appends a new top-level entry after Group.
    writeSettings ("<NorlixLinvero><Group><AutoUpdateCheck enabled=\"0\"/></Group></NorlixLinvero>");

    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, true)) << "the flag stays as it was";

    autoUpdateCheckEnabled = true;
    saveGlobalConfig (settingsFile);

    auto root = readBack();
    EXPECT_EQ (childTagNames (*root), juce::StringArray ({ "Group", "AutoUpdateCheck" }));
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("enabled"), "1");
    EXPECT_EQ (root->getChildElement (0)->getChildElement (0)->getStringAttribute ("enabled"), "0");
}

TEST_F (GlobalConfigTest, EntryTagMustMatchExactly)
{
    // Tag names compare case-sensitively, so the lower-case element is kept as foreign content and
    // a correctly spelled entry is appended after it.
    writeSettings ("<NorlixLinvero><autoupdatecheck enabled=\"0\"/></NorlixLinvero>");

    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, true));

    autoUpdateCheckEnabled = true;
    saveGlobalConfig (settingsFile);
    EXPECT_EQ (childTagNames (*readBack()), juce::StringArray ({ "autoupdatecheck", "AutoUpdateCheck" }));
}

//==============================================================================
struct EnabledValueCase
{
    // Text placed between the tag name and "/>", so an empty string gives an entry with no
    // attributes at all.
    const char* attributes;
    bool expected;
};

class GlobalConfigEnabledValue : public GlobalConfigTest,
                                 public ::testing::WithParamInterface<EnabledValueCase>
{
};

// The root tag here is Root, so the load does not require a particular root name.
TEST_P (GlobalConfigEnabledValue, ReadsLikeXmlBoolAttribute)
{
    writeSettings (juce::String ("<Root><AutoUpdateCheck ") + GetParam().attributes + "/></Root>");

    const auto expected = GetParam().expected;
    EXPECT_EQ (loadFromBothStarts(), std::make_pair (expected, expected));
}

// The cases match JUCE's XmlElement::getBoolAttribute, which looks only at the first non-blank
// character and takes 1, t, T, y or Y as true. So " 1" and "10" read as true, while "2" and "on"
// read as false. An entry with no enabled attribute, or with one spelled Enabled, sets the flag to
// false and does not leave it as it was.
INSTANTIATE_TEST_SUITE_P (Values, GlobalConfigEnabledValue,
                          ::testing::Values (EnabledValueCase { "enabled=\"1\"", true },
                                             EnabledValueCase { "enabled=\"true\"", true },
                                             EnabledValueCase { "enabled=\"True\"", true },
                                             EnabledValueCase { "enabled=\"yes\"", true },
                                             EnabledValueCase { "enabled=\"Y\"", true },
                                             EnabledValueCase { "enabled=\" 1\"", true },
                                             EnabledValueCase { "enabled=\"10\"", true },
                                             EnabledValueCase { "enabled=\"0\"", false },
                                             EnabledValueCase { "enabled=\"2\"", false },
                                             EnabledValueCase { "enabled=\"on\"", false },
                                             EnabledValueCase { "enabled=\"false\"", false },
                                             EnabledValueCase { "enabled=\"\"", false },
                                             EnabledValueCase { "Enabled=\"1\"", false },
                                             EnabledValueCase { "", false }));

//==============================================================================
struct UnreadableCase
{
    const char* name;
    // A missing file is built by leaving the path empty, not by writing anything.
    const char* content; // nullptr: no file at all
};

class GlobalConfigUnreadable : public GlobalConfigTest,
                               public ::testing::WithParamInterface<UnreadableCase>
{
};

// For content that yields no usable document, the load keeps the flag and the save replaces the
// whole file. The replacement is a fresh document that a later load reads.
TEST_P (GlobalConfigUnreadable, ReadLeavesFlagAndWriteReplacesFile)
{
    if (GetParam().content != nullptr)
        writeSettings (GetParam().content);

    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, true));

    autoUpdateCheckEnabled = false;
    saveGlobalConfig (settingsFile);

    auto root = readBack();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "NorlixLinvero");
    EXPECT_EQ (childTagNames (*root), juce::StringArray ({ "AutoUpdateCheck" }));
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("enabled"), "0");

    autoUpdateCheckEnabled = true;
    loadGlobalConfig (settingsFile);
    EXPECT_FALSE (autoUpdateCheckEnabled);
}

// The lambda names each instance after its case, such as
// Files/GlobalConfigUnreadable.ReadLeavesFlagAndWriteReplacesFile/Unclosed.
INSTANTIATE_TEST_SUITE_P (Files, GlobalConfigUnreadable,
                          ::testing::Values (UnreadableCase { "Missing", nullptr },
                                             UnreadableCase { "Empty", "" },
                                             UnreadableCase { "PlainText", "not a settings file" },
                                             UnreadableCase { "Unclosed", "<NorlixLinvero><AutoUpdateCheck enabled=\"0\"/>" },
                                             UnreadableCase { "TwoBytes", "<a" },
                                             UnreadableCase { "DeclarationOnly", "<?xml version=\"1.0\"?>" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A readable document with no entry leaves the flag as it was.
TEST_F (GlobalConfigTest, RootWithoutEntryLeavesFlag)
{
    writeSettings ("<NorlixLinvero/>");
    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, true));
}

TEST_F (GlobalConfigTest, FolderInPlaceOfFileIsLeftAlone)
{
    // A folder stands where the file should be.
    ASSERT_TRUE (settingsFile.createDirectory().wasOk());

    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, true));

    saveGlobalConfig (settingsFile);
    EXPECT_TRUE (settingsFile.isDirectory());
    // The folder is still the only entry in Linvero, so no side file was created either.
    EXPECT_EQ (settingsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, true));
}

TEST_F (GlobalConfigTest, NoPathDoesNothing)
{
    autoUpdateCheckEnabled = false;
    // An empty juce::File stands for no path. The load changes nothing, and the failed save leaves
    // a non-empty error text behind.
    loadGlobalConfig (juce::File());
    EXPECT_TRUE (saveGlobalConfig (juce::File()).failed());
    EXPECT_FALSE (getGlobalConfigError().isEmpty());
    EXPECT_FALSE (autoUpdateCheckEnabled);
}

//==============================================================================
TEST_F (GlobalConfigTest, WrittenTextIsJucesDefaultFormat)
{
    // The exact bytes of JUCE's default XML output: a UTF-8 declaration, CRLF line ends, a blank
    // line after the declaration and two blanks of indentation per level.
    autoUpdateCheckEnabled = true;
    saveGlobalConfig (settingsFile);
    EXPECT_EQ (settingsFile.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<NorlixLinvero>\r\n"
               "  <AutoUpdateCheck enabled=\"1\"/>\r\n"
               "</NorlixLinvero>\r\n");

    // The input's LF line ends and inline child are not preserved; the whole document is written
    // again in the same default format.
    writeSettings ("<?xml version=\"1.0\"?>\n<Settings version=\"3\">\n  <Other a=\"b\"><Inner/></Other>\n"
                   "  <AutoUpdateCheck extra=\"x\" enabled=\"1\"/>\n  <Tail>text</Tail>\n</Settings>\n");
    autoUpdateCheckEnabled = false;
    saveGlobalConfig (settingsFile);
    EXPECT_EQ (settingsFile.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
               "<Settings version=\"3\">\r\n"
               "  <Other a=\"b\">\r\n"
               "    <Inner/>\r\n"
               "  </Other>\r\n"
               "  <AutoUpdateCheck extra=\"x\" enabled=\"0\"/>\r\n"
               "  <Tail>text</Tail>\r\n"
               "</Settings>\r\n");
}

TEST_F (GlobalConfigTest, IllFormedUtf8IsReadAsReplacementCharacters)
{
    // The root's note attribute holds bytes that are not valid UTF-8. The entry after it must
    // still be read.
    writeSettingsBytes ("<NorlixLinvero note=\"a\xc0\xaf" "b\xff" "c\xe2\x82\"><AutoUpdateCheck enabled=\"0\"/></NorlixLinvero>");

    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, false));

    autoUpdateCheckEnabled = true;
    saveGlobalConfig (settingsFile);

    auto root = readBack();
    ASSERT_NE (root, nullptr);
    // After the round trip, each ill-formed sequence in note comes back as U+FFFD, the Unicode
    // replacement character.
    EXPECT_EQ (root->getStringAttribute ("note"), juce::String::fromUTF8 ("a\xef\xbf\xbd\xef\xbf\xbd" "b\xef\xbf\xbd" "c\xef\xbf\xbd"));
    EXPECT_EQ (root->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled"), "1");
}

//==============================================================================
namespace
{
namespace fs = std::filesystem;

/** Builds what the settings path holds; returns why the case cannot run here, or nothing. */
using PathMaker = std::function<std::string (const juce::File& settingsFile)>;

fs::path toPath (const juce::File& file)
{
    // u8path makes the conversion from JUCE's UTF-8 path explicit, so paths with non-ASCII
    // characters map correctly.
    return fs::u8path (file.getFullPathName().toRawUTF8());
}

void makeParentFolder (const juce::File& settingsFile)
{
    // A failing ASSERT here returns only from this helper; the test itself carries on.
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
}

PathMaker nothing()
{
    // Leaves the path empty, for the Missing case.
    return [] (const juce::File&) { return std::string(); };
}

PathMaker fileWith (std::string bytes)
{
    // The bytes are captured by value because the returned maker is run long after this call has
    // returned.
    return [bytes] (const juce::File& settingsFile)
    {
        makeParentFolder (settingsFile);
        EXPECT_TRUE (settingsFile.replaceWithData (bytes.data(), bytes.size()));
        return std::string();
    };
}

PathMaker unreadableFileWith (std::string bytes)
{
    return [bytes] (const juce::File& settingsFile)
    {
        fileWith (bytes) (settingsFile);
        // Mode 0 takes away every permission from the file.
        EXPECT_EQ (::chmod (settingsFile.getFullPathName().toRawUTF8(), 0), 0);

        // A privileged process (root in a container, for instance) reads it anyway.
        if (juce::FileInputStream (settingsFile).openedOk())
            return std::string ("file permissions do not bind this process (running as root?)");

        return std::string();
    };
}

/** The settings file in a folder that cannot be written to. */
PathMaker fileInReadOnlyFolderWith (std::string bytes)
{
    return [bytes] (const juce::File& settingsFile)
    {
        fileWith (bytes) (settingsFile);
        const auto folder = settingsFile.getParentDirectory();
        // 0555 keeps the folder readable and searchable, so the file can still be read, but no
        // entry can be created, removed or renamed inside it.
        EXPECT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

        // A privileged process (root in a container, for instance) writes there anyway.
        if (::access (folder.getFullPathName().toRawUTF8(), W_OK) == 0)
            return std::string ("file permissions do not bind this process (running as root?)");

        return std::string();
    };
}

/** A regular file where the settings file's folder would have to be created. */
PathMaker fileInPlaceOfFolder()
{
    return [] (const juce::File& settingsFile)
    {
        // Only Norlix is created as a folder; Linvero becomes a regular file, so creating the
        // settings folder must fail.
        EXPECT_TRUE (settingsFile.getParentDirectory().getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (settingsFile.getParentDirectory().replaceWithText ("not a folder"));
        return std::string();
    };
}

PathMaker folder()
{
    return [] (const juce::File& settingsFile)
    {
        // A folder stands where the file should be.
        EXPECT_TRUE (settingsFile.createDirectory().wasOk());
        return std::string();
    };
}

PathMaker fifo()
{
    return [] (const juce::File& settingsFile)
    {
        makeParentFolder (settingsFile);
        // Opening a FIFO for reading blocks until a writer appears, so the code under test must
        // find out what the path is without opening it that way.
        EXPECT_EQ (::mkfifo (settingsFile.getFullPathName().toRawUTF8(), 0600), 0);
        return std::string();
    };
}

PathMaker linkTo (std::string target)
{
    return [target] (const juce::File& settingsFile)
    {
        makeParentFolder (settingsFile);
        // The target is used as given: a relative target such as "nowhere.xml" resolves against
        // the link's own folder and dangles. Without an error_code, failing to create the link
        // throws.
        fs::create_symlink (target, toPath (settingsFile));
        return std::string();
    };
}

/** A link to a file in another folder of the test's application-data folder. */
PathMaker linkToFileWith (std::string bytes)
{
    return [bytes] (const juce::File& settingsFile)
    {
        // The target lies in a sibling folder, Elsewhere, next to Linvero under Norlix. fileWith
        // creates that folder, and its child count is what the end-of-test check inspects for this
        // case.
        const auto target = settingsFile.getParentDirectory().getSiblingFile ("Elsewhere").getChildFile ("settings.xml");
        fileWith (bytes) (target);
        return linkTo (target.getFullPathName().toStdString()) (settingsFile);
    };
}

//==============================================================================
const std::string entryOpen = "<NorlixLinvero><AutoUpdateCheck enabled=\"0\"/>";
// With entryOpen, this forms the smallest complete document the path cases use, 45 plus 16 bytes,
// holding enabled="0".
const std::string entryClose = "</NorlixLinvero>";

// Builds count copies of text; a count of 0 gives an empty string.
std::string repeated (const std::string& text, size_t count)
{
    std::string result;

    for (size_t i = 0; i < count; ++i)
        result += text;

    return result;
}

/** A document holding enabled="0", padded with blanks to exactly numBytes. */
std::string entryOfSize (size_t numBytes)
{
    // The blanks fill whatever the two fixed parts leave over, so numBytes must be at least their
    // 61 bytes. For example, 100 gives 39 blanks.
    return entryOpen + std::string (numBytes - entryOpen.size() - entryClose.size(), ' ') + entryClose;
}

/** A document holding enabled="0" whose elements nest depth levels deep, the root being 1. */
std::string entryNested (size_t depth)
{
    // The AutoUpdateCheck entry is one level below the root, and depth - 1 empty a elements nest
    // below the root after it. For example, depth 3 gives <a><a></a></a> inside the root, so depth
    // must be at least 1.
    return entryOpen + repeated ("<a>", depth - 1) + repeated ("</a>", depth - 1) + entryClose;
}

/** Within both limits, but indented on writing it grows past the size limit. */
std::string entryGrowingWhenWritten()
{
    // The innermost a sits at level maxGlobalConfigNesting - 1, so each b is exactly at the
    // nesting limit. In the input each b takes four bytes, but on writing each gets its own line
    // indented by two blanks per level. That makes the written text larger than what was read.
    const auto depth = (size_t) maxGlobalConfigNesting - 2;
    return entryOpen + repeated ("<a>", depth) + repeated ("<b/>", 2000) + repeated ("</a>", depth) + entryClose;
}

/** Little-endian UTF-16 with its byte-order mark, for ASCII text. */
std::string utf16WithByteOrderMark (const std::string& ascii)
{
    // FF FE is the little-endian UTF-16 byte-order mark.
    std::string result ("\xff\xfe");

    for (auto c : ascii)
        result += std::string { c, '\0' };

    return result;
}

// The exact text a save with the flag true writes when no document was read, the same text the
// default-format test expects.
const std::string freshText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                              "<NorlixLinvero>\r\n"
                              "  <AutoUpdateCheck enabled=\"1\"/>\r\n"
                              "</NorlixLinvero>\r\n";

//==============================================================================
/** What the path holds, down to the file's identity, without opening anything but a readable regular file. */
struct PathSnapshot
{
    // exists and isLink come from lstat, so they describe the path itself, even when it is a link.
    bool exists = false, isLink = false;
    std::string linkTarget;
    // mode and inode come from stat, which follows links, and stay 0 when that fails, as for a
    // dangling link. A changed inode shows a file was replaced even if its bytes are the same.
    mode_t mode = 0;
    ino_t inode = 0;
    // Filled only for a regular file the process may read, so taking a snapshot never opens a
    // FIFO, which would block, or a device such as /dev/zero.
    std::string bytes;

    bool operator== (const PathSnapshot& other) const
    {
        // All six fields must agree, so "unchanged" also means the same file object, not just the
        // same bytes.
        return std::tie (exists, isLink, linkTarget, mode, inode, bytes)
            == std::tie (other.exists, other.isLink, other.linkTarget, other.mode, other.inode, other.bytes);
    }
};

PathSnapshot snapshot (const juce::File& file)
{
    PathSnapshot result;
    const auto path = file.getFullPathName().toStdString();
    struct stat info {};

    // A path that does not exist, not even as a dangling link, leaves every field at its default.
    if (::lstat (path.c_str(), &info) != 0)
        return result;

    result.exists = true;
    result.isLink = S_ISLNK (info.st_mode);

    if (result.isLink)
        result.linkTarget = fs::read_symlink (path).string();

    // A second stat, unlike lstat, looks through a link to the file it names.
    if (::stat (path.c_str(), &info) == 0)
    {
        result.mode = info.st_mode;
        result.inode = info.st_ino;

        if (S_ISREG (info.st_mode) && ::access (path.c_str(), R_OK) == 0)
            result.bytes = file.loadFileAsString().toStdString();
    }

    return result;
}

std::ostream& operator<< (std::ostream& stream, const PathSnapshot& s)
{
    // Lets gtest print snapshots in failure messages. The mode is shown in octal, and std::dec is
    // restored so the inode prints in decimal. Only the length of the bytes is printed.
    return stream << "{exists " << s.exists << ", link " << s.isLink << " '" << s.linkTarget << "', mode " << std::oct << s.mode
                  << std::dec << ", inode " << s.inode << ", " << s.bytes.size() << " bytes}";
}

//==============================================================================
enum class AfterSave
{
    unchanged,    // the path holds what it held, down to the file's identity; the save reports why
    fresh,        // a new regular file with a fresh document
    updated,      // a new regular file with the old document, its entry now enabled="1"
    targetUpdated // the same link; its target updated like "updated"
};

/** What getGlobalConfigProblem() tells after the load and after the save. */
enum class Problem
{
    none,                 // nothing, either time
    leftAlone,            // the file is left alone, both times, for the same reason
    leftAloneWhenWritten, // nothing after the load; the save leaves the file alone
    notSaved              // nothing after the load; the save cannot write the file
};

// One row of the path table: how to build what the path holds, and what the load, the save and the
// reported problem must look like afterwards.
struct SettingsPathCase
{
    const char* name;
    // Run once per test, after SetUp, on the fixture's settings file; a non-empty result skips the
    // test.
    PathMaker make;
    bool entryRead;           // the file's enabled="0" is read; otherwise the flag stays as it was
    AfterSave afterSave;      // saving with the flag true
    Problem problem;
    size_t maxBytesAfterSave; // the regular file at or behind the path after saving
    const char* keptElement = nullptr; // a child of the root that an updated file still holds
};

// gtest prints parameters in failure messages; printing just the name keeps the unprintable
// PathMaker out of them.
void PrintTo (const SettingsPathCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class GlobalConfigSettingsPath : public GlobalConfigTest,
                                 public ::testing::WithParamInterface<SettingsPathCase>
{
};
} // namespace

TEST_P (GlobalConfigSettingsPath, LoadsAndSavesOnlyWhatCanBeRead)
{
    const auto& param = GetParam();

    // Building the path needs the application-data folder that SetUp has just created.
    const auto skipReason = param.make (settingsFile);

    // GTEST_SKIP returns from the test body, so no further step runs for a case this process
    // cannot model.
    if (! skipReason.empty())
        GTEST_SKIP() << skipReason;

    // Taken before any load, so the unchanged case proves that neither the loads nor the save
    // touched the path.
    const auto before = snapshot (settingsFile);
    // From a false start the flag is always false. From a true start it becomes false only when
    // the file's enabled="0" was read; otherwise it stays true.
    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, ! param.entryRead));

    // The load tells what the System panel shows: a file left alone, named, with its reason.
    using Kind = GlobalConfigProblem::Kind;
    const auto loadProblem = getGlobalConfigProblem();
    // Only leftAlone cases report a problem at load time. leftAloneWhenWritten and notSaved report
    // nothing until the save.
    EXPECT_EQ (loadProblem.kind, param.problem == Problem::leftAlone ? Kind::leftAlone : Kind::none);
    EXPECT_EQ (getGlobalConfigError(), loadProblem.getDescription());

    if (loadProblem.kind != Kind::none)
    {
        EXPECT_EQ (loadProblem.file, settingsFile);
        EXPECT_FALSE (loadProblem.reason.isEmpty());
    }

    // An error left by an earlier save, which a successful save clears.
    const auto blocked = appData.getChildFile ("blocker");
    // A save below a regular file must fail, leaving a problem behind, so the next steps also
    // check that a later successful save clears it.
    ASSERT_TRUE (blocked.replaceWithText ("a file, not a folder"));
    ASSERT_TRUE (saveGlobalConfig (blocked.getChildFile ("globalconfig.xml")).failed());
    ASSERT_TRUE (blocked.deleteFile());

    autoUpdateCheckEnabled = true;
    const auto result = saveGlobalConfig (settingsFile);

    // Leaving the file alone, on purpose or not, is reported with the path it concerns.
    EXPECT_EQ (result.wasOk(), param.afterSave != AfterSave::unchanged) << result.getErrorMessage();
    EXPECT_EQ (getGlobalConfigError(), result.getErrorMessage());

    const auto saveProblem = getGlobalConfigProblem();
    // Both leftAlone and leftAloneWhenWritten end with Kind::leftAlone after the save; they differ
    // only in what the load reported.
    const auto expectedKind = param.problem == Problem::none       ? Kind::none
                              : param.problem == Problem::notSaved ? Kind::notSaved
                                                                   : Kind::leftAlone;
    EXPECT_EQ (saveProblem.kind, expectedKind);

    // Only when the load already left the file alone must the save give the same reason.
    if (param.problem == Problem::leftAlone)
    {
        EXPECT_EQ (saveProblem.reason, loadProblem.reason);
    }

    if (saveProblem.kind != Kind::none)
    {
        EXPECT_EQ (saveProblem.file, settingsFile);

        // The panel shows the reason in the user's language.
        const ScopedGermanTexts german;
        EXPECT_NE (juce::translate (saveProblem.reason), saveProblem.reason) << "no German text for: " << saveProblem.reason;
    }

    if (result.failed())
    {
        // The message names the folder the settings file is in.
        EXPECT_TRUE (result.getErrorMessage().contains (settingsFile.getParentDirectory().getFullPathName()))
            << result.getErrorMessage();
    }

    const auto after = snapshot (settingsFile);
    // For a kept link the checks apply to the file it points to; otherwise to the settings path
    // itself.
    const auto written = param.afterSave == AfterSave::targetUpdated ? settingsFile.getLinkedTarget() : settingsFile;

    switch (param.afterSave)
    {
        case AfterSave::unchanged:
            // The path still holds what it did, down to the inode, and a later load reads exactly
            // what the first loads read.
            EXPECT_EQ (after, before);
            EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, ! param.entryRead));
            break;

        case AfterSave::fresh:
            EXPECT_FALSE (after.isLink);
            EXPECT_TRUE (S_ISREG (after.mode));
            EXPECT_EQ (after.bytes, freshText);
            break;

        case AfterSave::updated:
        case AfterSave::targetUpdated:
        {
            // A link stays a link with the same target, a plain file stays plain, and the bytes
            // must differ from before.
            EXPECT_EQ (after.isLink, param.afterSave == AfterSave::targetUpdated);
            EXPECT_EQ (after.linkTarget, before.linkTarget);
            EXPECT_TRUE (S_ISREG (after.mode));
            EXPECT_NE (after.bytes, before.bytes);

            auto root = juce::XmlDocument::parse (written);
            ASSERT_NE (root, nullptr);
            EXPECT_EQ (root->getTagName(), "NorlixLinvero");
            EXPECT_EQ (root->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled"), "1");

            if (param.keptElement != nullptr)
            {
                EXPECT_NE (root->getChildByName (param.keptElement), nullptr) << param.keptElement;
            }

            break;
        }
    }

    // The limit applies to whatever regular file the path reaches after the save. For TooLarge it
    // equals the untouched file's own size, one byte over maxGlobalConfigFileSize.
    if (S_ISREG (after.mode))
    {
        EXPECT_LE ((size_t) written.getSize(), param.maxBytesAfterSave);
    }

    if (param.afterSave != AfterSave::unchanged)
    {
        // Every save that changed the path wrote enabled="1", which both starts must now read.
        EXPECT_EQ (loadFromBothStarts(), std::make_pair (true, true));
    }

    // The folder holding the written file has one entry if the path exists, and none otherwise.
    // For FolderCannotBeCreated the parent is a regular file, so it has no children.
    EXPECT_EQ (written.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), after.exists ? 1 : 0)
        << "no temporary file is left behind";
}

// The limits are checked on both sides: a file of exactly maxGlobalConfigFileSize bytes is read,
// and one byte more is left alone. The same holds for nesting at maxGlobalConfigNesting. An
// unparsable file is replaced by a fresh one, while markup the guard refuses is kept as it is.
// FIFOs, device links and dangling links are left alone without being opened. A link to a regular
// file is kept, and its target is rewritten. FolderNotWritable is read but cannot be saved.
INSTANTIATE_TEST_SUITE_P (
    Paths, GlobalConfigSettingsPath,
    ::testing::Values (
        SettingsPathCase { "Missing", nothing(), false, AfterSave::fresh, Problem::none, 200 },
        SettingsPathCase { "Folder", folder(), false, AfterSave::unchanged, Problem::leftAlone, 0 },
        SettingsPathCase { "Unparsable", fileWith ("<NorlixLinvero><AutoUpdateCheck enabled=\"0\"/>"), false, AfterSave::fresh, Problem::none, 200 },
        SettingsPathCase { "Normal", fileWith (entryOpen + entryClose), true, AfterSave::updated, Problem::none, 200 },
        SettingsPathCase { "LargestRead", fileWith (entryOfSize (maxGlobalConfigFileSize)), true, AfterSave::updated, Problem::none, 200 },
        SettingsPathCase { "TooLarge", fileWith (entryOfSize (maxGlobalConfigFileSize + 1)), false, AfterSave::unchanged, Problem::leftAlone, maxGlobalConfigFileSize + 1 },
        SettingsPathCase { "DeepestRead", fileWith (entryNested (maxGlobalConfigNesting)), true, AfterSave::updated, Problem::none, 4096 },
        SettingsPathCase { "TooDeep", fileWith (entryNested (maxGlobalConfigNesting + 1)), false, AfterSave::unchanged, Problem::leftAlone, 4096 },
        SettingsPathCase { "DeeplyNestedWithinSize", fileWith (entryNested (9000)), false, AfterSave::unchanged, Problem::leftAlone, maxGlobalConfigFileSize },
        SettingsPathCase { "DeeplyNestedUnclosed", fileWith (entryOpen + repeated ("<a>", 20000)), false, AfterSave::unchanged, Problem::leftAlone, maxGlobalConfigFileSize },
        SettingsPathCase { "GrowsPastLimitWhenWritten", fileWith (entryGrowingWhenWritten()), true, AfterSave::unchanged, Problem::leftAloneWhenWritten, maxGlobalConfigFileSize },
        SettingsPathCase { "Fifo", fifo(), false, AfterSave::unchanged, Problem::leftAlone, 0 },
        SettingsPathCase { "LinkToDevZero", linkTo ("/dev/zero"), false, AfterSave::unchanged, Problem::leftAlone, 0 },
        SettingsPathCase { "DanglingLink", linkTo ("nowhere.xml"), false, AfterSave::unchanged, Problem::leftAlone, 0 },
        SettingsPathCase { "LinkToRegularFile", linkToFileWith (entryOpen + entryClose), true, AfterSave::targetUpdated, Problem::none, 200 },
        SettingsPathCase { "Unreadable", unreadableFileWith (entryOpen + entryClose), false, AfterSave::unchanged, Problem::leftAlone, 200 },
        SettingsPathCase { "FolderNotWritable", fileInReadOnlyFolderWith (entryOpen + entryClose), true, AfterSave::unchanged, Problem::notSaved, 200 },
        SettingsPathCase { "FolderCannotBeCreated", fileInPlaceOfFolder(), false, AfterSave::unchanged, Problem::notSaved, 0 },
        SettingsPathCase { "IllFormedUtf8", fileWith ("<NorlixLinvero x=\"\xff\xc0\"><AutoUpdateCheck enabled=\"0\"/></NorlixLinvero>"), true, AfterSave::updated, Problem::none, 200 },
        SettingsPathCase { "Utf16WithByteOrderMark", fileWith (utf16WithByteOrderMark (entryOpen + entryClose)), true, AfterSave::updated, Problem::none, 200 },
        // Markup the guard refuses, though JUCE's lenient reader may read a document from it: kept as it is.
        SettingsPathCase { "LessThanSignsInText", fileWith (entryOpen + repeated ("x < y > ", 40) + entryClose), false, AfterSave::unchanged, Problem::leftAlone, 400 },
        SettingsPathCase { "ProcessingInstructionThenText", fileWith (entryOpen + "<?x?>text" + entryClose), false, AfterSave::unchanged, Problem::leftAlone, 200 },
        SettingsPathCase { "ValueWithoutQuotes", fileWith ("<NorlixLinvero><AutoUpdateCheck enabled=0/><Mine/></NorlixLinvero>"), false, AfterSave::unchanged, Problem::leftAlone, 200 },
        SettingsPathCase { "UnterminatedAttribute", fileWith ("<NorlixLinvero><AutoUpdateCheck enabled=\"0/></NorlixLinvero>"), false, AfterSave::unchanged, Problem::leftAlone, 200 },
        SettingsPathCase { "TagNotClosed", fileWith ("<NorlixLinvero"), false, AfterSave::unchanged, Problem::leftAlone, 200 },
        SettingsPathCase { "LowerCaseDoctype", fileWith ("<!doctype NorlixLinvero>" + entryOpen + entryClose), false, AfterSave::unchanged, Problem::leftAlone, 200 },
        // A document type declaration without an internal subset declares nothing: the file is read,
        // and written again without it, keeping the user's own elements.
        SettingsPathCase { "DoctypeWithoutSubset",
                           fileWith ("<?xml version=\"1.0\"?>\n<!DOCTYPE NorlixLinvero>\n" + entryOpen + "<Mine keep=\"yes\"/>" + entryClose),
                           true, AfterSave::updated, Problem::none, 200, "Mine" },
        SettingsPathCase { "DoctypeWithExternalIdAfterComment",
                           fileWith ("<!-- mine -->\n<!DOCTYPE NorlixLinvero SYSTEM \"linvero.dtd\">" + entryOpen + "<Mine/>" + entryClose),
                           true, AfterSave::updated, Problem::none, 200, "Mine" },
        // Quoted identifiers may hold ">" and "["; a declaration mentioned in a comment is none.
        SettingsPathCase { "DoctypeWithGreaterThanInQuotedIdentifier",
                           fileWith ("<!DOCTYPE NorlixLinvero SYSTEM \"http://x/a>b.dtd\">" + entryOpen + "<Mine/>" + entryClose),
                           true, AfterSave::updated, Problem::none, 200, "Mine" },
        SettingsPathCase { "DoctypeWithSingleQuotedIdentifiers",
                           fileWith ("<!DOCTYPE NorlixLinvero PUBLIC '-//x//a>b//EN' 'a[1]>.dtd'>\n" + entryOpen + "<Mine/>" + entryClose),
                           true, AfterSave::updated, Problem::none, 200, "Mine" },
        SettingsPathCase { "DoctypeWithUnclosedQuote",
                           fileWith ("<!DOCTYPE NorlixLinvero SYSTEM \"a.dtd>" + entryOpen + "<Mine/>" + entryClose),
                           false, AfterSave::unchanged, Problem::leftAlone, 200 },
        SettingsPathCase { "CommentMentioningDoctype",
                           fileWith ("<!-- no <!DOCTYPE here, nor <!ENTITY -->\n" + entryOpen + "<Mine/>" + entryClose),
                           true, AfterSave::updated, Problem::none, 200, "Mine" },
        SettingsPathCase { "CommentInsideTheRootMentioningDoctype",
                           fileWith (entryOpen + "<!-- <!DOCTYPE x [ <!ENTITY e 'x'> ]> --><Mine note=\"<!DOCTYPE\"/>" + entryClose),
                           true, AfterSave::updated, Problem::none, 200, "Mine" },
        SettingsPathCase { "DoctypeInsideTheRoot",
                           fileWith (entryOpen + "<!DOCTYPE x><Mine/>" + entryClose),
                           false, AfterSave::unchanged, Problem::leftAlone, 200 },
        SettingsPathCase { "DoctypeWithEntities",
                           fileWith ("<?xml version=\"1.0\"?>\n"
                                     "<!DOCTYPE NorlixLinvero [\n"
                                     "  <!ENTITY a \"aaaaaaaaaaaaaaaa\">\n"
                                     "  <!ENTITY zero \"0\">\n"
                                     "]>\n"
                                     "<NorlixLinvero><AutoUpdateCheck enabled=\"&zero;\" x=\"&a;&a;&a;&a;\"/></NorlixLinvero>"),
                           false, AfterSave::unchanged, Problem::leftAlone, 400 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
// Another process swaps the settings file for a FIFO and back while editors open and close:
// a check of the type followed by an opening by name would block the host's thread for ever,
// and reading what was opened without checking it would take a FIFO for a file that holds
// no document, to be replaced.
TEST_F (GlobalConfigTest, FileSwappedForFifoIsReadOrLeftAloneWithoutBlocking)
{
    using testing_support::FifoSwapper;
    // The FIFO swapper works inside the Linvero folder, so it must exist first.
    makeParentFolder (settingsFile);
    int numRead = 0, numLeftAlone = 0, numFifos = 0, numFailures = 0;

    {
        // The swapper starts with a regular file holding enabled="0". It is destroyed at the end
        // of this block, before the counts are printed and judged.
        FifoSwapper swapper (settingsFile, entryOpen + entryClose);
        const testing_support::HangGuard guard ("Loading and saving a settings file swapped for a FIFO", FifoSwapper::hangBound);

        // The loop runs for as long as FifoSwapper::keepReading decides from both counts and the
        // start time.
        for (const auto started = std::chrono::steady_clock::now(); FifoSwapper::keepReading (numRead, numLeftAlone, started);)
        {
            swapper.waitForNextSwap();
            // Setting true before each load makes a read of the file's enabled="0" visible as
            // false.
            autoUpdateCheckEnabled = true;
            loadGlobalConfig (settingsFile);

            // The file's enabled="0" is read, or the FIFO met is left alone and said to be.
            const auto problem = getGlobalConfigProblem();

            // A false flag means this load reached the regular file; a true flag means it met a
            // FIFO and left it alone.
            if (! autoUpdateCheckEnabled)
            {
                ++numRead;
                EXPECT_EQ (problem.kind, GlobalConfigProblem::Kind::none) << problem.getDescription();
            }
            else
            {
                ++numLeftAlone;
                EXPECT_EQ (problem.kind, GlobalConfigProblem::Kind::leftAlone);
                EXPECT_TRUE (problem.reason.contains ("not a regular file")) << problem.getDescription();
            }

            // The file is either rewritten as a regular file or left alone as a FIFO. The flag is
            // the one the swapper's file holds, so a load that meets this save's file reads the same.
            autoUpdateCheckEnabled = false;
            const auto result = saveGlobalConfig (settingsFile);
            // A save either succeeds or refuses a FIFO with a reason naming it; any other failure,
            // or a hang, fails the test.
            EXPECT_TRUE (result.wasOk() || result.getErrorMessage().contains ("not a regular file")) << result.getErrorMessage();
        }

        // Read while the swapper is still alive; its destruction at the block's end stops the
        // swapping.
        numFifos = swapper.getNumFifos();
        numFailures = swapper.getNumFailures();
    }

    std::cout << numRead << " loads read the file, " << numLeftAlone << " met a FIFO, " << numFifos << " swaps for a FIFO" << std::endl;

    // Without a single FIFO in place, the meeting counts below would mean nothing, so this
    // assertion comes first.
    ASSERT_EQ (numFailures, 0) << "no FIFO could be put in place";
    // Both paths must have been met often enough for the run to cover each outcome.
    EXPECT_GE (numRead, FifoSwapper::numMeetingsWanted) << "loads of the regular file";
    EXPECT_GE (numLeftAlone, FifoSwapper::numMeetingsWanted) << "loads that met a FIFO";
}

//==============================================================================
// A full disk stops the new text part way (here an 8 KiB file-size limit, which needs no
// privilege): the file, with the user's own elements, must stay whole, without a stray file
// beside it, and the failure must be told.
TEST_F (GlobalConfigTest, FullDiskLeavesTheFileWholeAndIsReported)
{
    // The document keeps growing until it is well above the 8192-byte limit set below, so writing
    // its new text must hit the limit.
    std::string userFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NorlixLinvero>\n  <AutoUpdateCheck enabled=\"0\"/>\n";
    int numMine = 0;

    // numMine ends as the number of Mine elements, with indices 0 to numMine - 1.
    while (userFile.size() < 20000)
        userFile += "  <Mine index=\"" + std::to_string (numMine++) + "\" note=\"an element of the user's own\"/>\n";

    userFile += "</NorlixLinvero>\n";
    writeSettingsBytes (userFile);
    const auto folder = settingsFile.getParentDirectory();

    // The load must have read enabled="0" for the rest of the test to mean anything.
    loadGlobalConfig (settingsFile);
    ASSERT_FALSE (autoUpdateCheckEnabled);
    autoUpdateCheckEnabled = true;

    auto result = juce::Result::ok();

    {
        // The limit ends with this block, so the checks below and the second save run without it.
        // isActive confirms the limit took effect.
        const testing_support::ScopedFileSizeLimit limit (8192);
        ASSERT_TRUE (limit.isActive());
        result = saveGlobalConfig (settingsFile);
    }

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (getGlobalConfigError(), result.getErrorMessage());
    // The message names the full path of the settings file.
    EXPECT_TRUE (result.getErrorMessage().contains (settingsFile.getFullPathName())) << result.getErrorMessage();

    const auto problem = getGlobalConfigProblem();
    EXPECT_EQ (problem.kind, GlobalConfigProblem::Kind::notSaved);
    EXPECT_EQ (problem.file, settingsFile);
    // The problem's detail carries the error from writing, which mentions a file that is too
    // large.
    EXPECT_TRUE (problem.detail.contains ("too large")) << problem.detail;

    juce::MemoryBlock after;
    ASSERT_TRUE (settingsFile.loadFileAsData (after));
    EXPECT_EQ (after.getSize(), userFile.size());
    // The file is byte for byte what the user wrote, so a write cut short never reached it.
    EXPECT_TRUE (after.matches (userFile.data(), userFile.size())) << "the file is as it was";
    EXPECT_EQ (testing_support::listFolder (folder), juce::StringArray ("globalconfig.xml")) << "no new file is left";

    // With room again, the same save writes the choice and keeps the user's elements.
    ASSERT_TRUE (saveGlobalConfig (settingsFile).wasOk()) << getGlobalConfigError();
    EXPECT_EQ (getGlobalConfigProblem().kind, GlobalConfigProblem::Kind::none);
    EXPECT_EQ (testing_support::listFolder (folder), juce::StringArray ("globalconfig.xml"));

    const auto root = readBack();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("AutoUpdateCheck")->getStringAttribute ("enabled"), "1");
    // The entry plus every Mine element, none lost.
    EXPECT_EQ (root->getNumChildElements(), numMine + 1);
    // The entry is child 0, so the last Mine sits at index numMine and carries index numMine - 1.
    // With three Mine elements, child 3 would hold index "2".
    EXPECT_EQ (root->getChildElement (numMine)->getStringAttribute ("index"), juce::String (numMine - 1));
}
