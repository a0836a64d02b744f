#include "core/GlobalConfig.h"

#include <gtest/gtest.h>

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
        savedFlag = autoUpdateCheckEnabled;
        // A unique name, since test processes run in parallel.
        appData = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("LinveroGlobalConfigTest-" + juce::Uuid().toString());
        ASSERT_FALSE (appData.exists());
        ASSERT_TRUE (appData.createDirectory().wasOk());
        settingsFile = getGlobalConfigFile (appData);
    }

    void TearDown() override
    {
        appData.deleteRecursively();
        autoUpdateCheckEnabled = savedFlag;
    }

    void writeSettings (const juce::String& content)
    {
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (settingsFile.replaceWithText (content));
    }

    std::unique_ptr<juce::XmlElement> readBack() const
    {
        return juce::XmlDocument::parse (settingsFile);
    }

    /** Loads with the flag set to each value first; returns the flag after each load. */
    std::pair<bool, bool> loadFromBothStarts()
    {
        autoUpdateCheckEnabled = false;
        loadGlobalConfig (settingsFile);
        const auto fromFalse = autoUpdateCheckEnabled;

        autoUpdateCheckEnabled = true;
        loadGlobalConfig (settingsFile);
        return { fromFalse, autoUpdateCheckEnabled };
    }

    bool savedFlag = true;
    juce::File appData, settingsFile;
};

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
    EXPECT_EQ (settingsFile.getFileName(), "globalconfig.xml");
    EXPECT_EQ (settingsFile.getParentDirectory().getFileName(), "Linvero");
    EXPECT_EQ (settingsFile.getParentDirectory().getParentDirectory().getFileName(), "Norlix");
    EXPECT_EQ (settingsFile.getParentDirectory().getParentDirectory().getParentDirectory(), appData);
    EXPECT_FALSE (settingsFile.getFullPathName().containsChar ('\\'));

    const auto defaultFile = getGlobalConfigFile();
    EXPECT_EQ (defaultFile, getGlobalConfigFile (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));
    EXPECT_TRUE (defaultFile.getFullPathName().endsWith (juce::String ("Norlix") + juce::File::getSeparatorString()
                                                         + "Linvero" + juce::File::getSeparatorString() + "globalconfig.xml"));
}

TEST_F (GlobalConfigTest, FlagIsTrueAtLoad)
{
    EXPECT_TRUE (savedFlag);
}

TEST_F (GlobalConfigTest, WriteWithoutFileCreatesFoldersAndFreshDocument)
{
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

    EXPECT_EQ (settingsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file is left behind";
}

TEST_F (GlobalConfigTest, WrittenFlagIsReadBack)
{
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
    writeSettings ("<NorlixLinvero><autoupdatecheck enabled=\"0\"/></NorlixLinvero>");

    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, true));

    autoUpdateCheckEnabled = true;
    saveGlobalConfig (settingsFile);
    EXPECT_EQ (childTagNames (*readBack()), juce::StringArray ({ "autoupdatecheck", "AutoUpdateCheck" }));
}

//==============================================================================
struct EnabledValueCase
{
    const char* attributes;
    bool expected;
};

class GlobalConfigEnabledValue : public GlobalConfigTest,
                                 public ::testing::WithParamInterface<EnabledValueCase>
{
};

TEST_P (GlobalConfigEnabledValue, ReadsLikeXmlBoolAttribute)
{
    writeSettings (juce::String ("<Root><AutoUpdateCheck ") + GetParam().attributes + "/></Root>");

    const auto expected = GetParam().expected;
    EXPECT_EQ (loadFromBothStarts(), std::make_pair (expected, expected));
}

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
    const char* content; // nullptr: no file at all
};

class GlobalConfigUnreadable : public GlobalConfigTest,
                               public ::testing::WithParamInterface<UnreadableCase>
{
};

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

INSTANTIATE_TEST_SUITE_P (Files, GlobalConfigUnreadable,
                          ::testing::Values (UnreadableCase { "Missing", nullptr },
                                             UnreadableCase { "Empty", "" },
                                             UnreadableCase { "PlainText", "not a settings file" },
                                             UnreadableCase { "Unclosed", "<NorlixLinvero><AutoUpdateCheck enabled=\"0\"/>" },
                                             UnreadableCase { "UnterminatedAttribute", "<NorlixLinvero><AutoUpdateCheck enabled=\"0/></NorlixLinvero>" },
                                             UnreadableCase { "TagNotClosed", "<NorlixLinvero" },
                                             UnreadableCase { "TwoBytes", "<a" },
                                             UnreadableCase { "DeclarationOnly", "<?xml version=\"1.0\"?>" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (GlobalConfigTest, RootWithoutEntryLeavesFlag)
{
    writeSettings ("<NorlixLinvero/>");
    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, true));
}

TEST_F (GlobalConfigTest, FolderInPlaceOfFileIsLeftAlone)
{
    ASSERT_TRUE (settingsFile.createDirectory().wasOk());

    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, true));

    saveGlobalConfig (settingsFile);
    EXPECT_TRUE (settingsFile.isDirectory());
    EXPECT_EQ (settingsFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (loadFromBothStarts(), std::make_pair (false, true));
}

TEST_F (GlobalConfigTest, NoPathDoesNothing)
{
    autoUpdateCheckEnabled = false;
    loadGlobalConfig (juce::File());
    saveGlobalConfig (juce::File());
    EXPECT_FALSE (autoUpdateCheckEnabled);
}
