/*
 * Checks the interface text tables that loadInterfaceTexts installs as JUCE's current translation
 * mappings. textTable holds every key with its expected English and German text, where a null text
 * means the lookup must return the key itself. The parameterised suite compares juce::translate
 * against that table for both languages and in both letter cases. Other tests pin how the display
 * language string picks a table, that a second load replaces the first, and that blanks around
 * composed names survive. The resource tests read the embedded english.txt and german.txt bytes
 * directly and check their encoding, line endings, header lines and entry count.
 */
#include "core/InterfaceTexts.h"
#include "platform/Platform.h"

#include <LinveroBinaryData.h>

#include <gtest/gtest.h>

namespace
{
// One row of expected lookup results; key is the exact string the interface passes to the
// translation call.
struct TextEntry
{
    const char* key;
    const char* english; // nullptr: no entry, the key itself is shown
    // Null works the same way here; "Info" has only a German text, so only the German table
    // changes it.
    const char* german;
};

// Each row is checked on its own, so order does not matter. Pairs such as tt_deviceDisconnected_1
// and _2 are halves placed around a device name, and several English halves are a single blank
// that must come back as that blank rather than as the key.
const TextEntry textTable[] = {
    { "usbDevice", "USB audio device", "USB Audio Gerät" },
    { "tt_deviceBusy", "Busy connecting device ...", "Verbinde Gerät ..." },
    { "tt_deviceDisconnected_1", " ", "Verbindung zu " },
    { "tt_deviceDisconnected_2", " disconnected", " getrennt" },
    { "tt_deviceInvalidChannelSetup_1", "Channel setup or sample rate not supported by ", "Kanal-Konfiguration oder Samplerate wird von " },
    { "tt_deviceInvalidChannelSetup_2", " ", " nicht unterstützt" },
    { "tt_deviceEnableRouting_1", "Enable Routing to ", "Routing zu " },
    { "tt_deviceEnableRouting_2", " ", " aktivieren" },
    { "tt_deviceDisableRouting_1", "Disable Routing to ", "Routing zu " },
    { "tt_deviceDisableRouting_2", " ", " unterbrechen" },
    { "daw_follow", "Follow DAW", "Folge DAW" },
    { "tt_daw_follow", "Automatically link the Start/Stop function to the DAW play cursor", "Automatische Verknüpfung der Start-/Stop-Funktion an die DAW Wiedergabe" },
    { "daw_reset", "Reset on Play", "Reset bei Play" },
    { "tt_daw_reset", "Reset the loudness measurement when restarting playback after a stop", "Zurücksetzen der Lautheitsmessung bei Wiederaufnahme der Wiedergabe" },
    { "Start", nullptr, nullptr },
    { "Stop", nullptr, nullptr },
    { "Reset Loudness", nullptr, nullptr },
    { "Time", nullptr, nullptr },
    { "Ref +", nullptr, nullptr },
    { "Ref -", nullptr, nullptr },
    { "OK", nullptr, nullptr },
    { "System", nullptr, nullptr },
    { "Audio", nullptr, nullptr },
    { "Info", nullptr, "Info-Menü" },
    { "Audio Routing", nullptr, nullptr },
    { "tt_info", "In this menu section you will get information on the plug-in model, software version, and others. You also have the possibility to proceed a software update.", "In diesem Menü-Bereich erhalten Sie Informationen zum PlugIn-Modell, zur Software-Version u. a. Sie haben zudem die Möglichkeit, ein Software-Update durchzuführen." },
    { "tt_audiorouting", nullptr, nullptr },
    { "tt_audiosettings", "In this menu section you can configure the input device source.", "In diesem Menü-Bereich können Sie die Quelle des Eingangsgeräts konfigurieren." },
    { "PlugIn name", nullptr, "PlugIn-Name" },
    { "Software version", nullptr, "Software-Version" },
    { "Product number", nullptr, "Produkt-Nummer" },
    { "Build date", nullptr, "Build-Datum" },
    { "PlugIn path", nullptr, "PlugIn-Pfad" },
    { "View Documentation", nullptr, "Dokumentation öffnen" },
    { "Check for update", nullptr, "Update suchen" },
    { "Enable automatic update checking on startup", nullptr, "Automatische Updatesuche beim Start aktivieren" },
    { "Input channel", nullptr, nullptr },
    { "tt_inputRouting", nullptr, nullptr },
    { "Checking for updates...", nullptr, nullptr },
    { "newVersionAvailableTitle", "New version available!", "Neue Version verfügbar!" },
    { "newVersionAvailableContent", "A newer version of the Norlix Linvero is available. Click the link below to be redirected to the download page.", "Es ist eine neuere Version der Norlix Linvero verfügbar. Klicken Sie den untenstehenden Link um auf die Download Seite zu gelangen." },
    { "lastCheck", "Last check ", "Letzte Überprüfung " },
    { "noNewVersionAvailable", "No new version.", "Keine neue Version." },
    { "errorCheckingVersion", "There was an error checking for the latest version.", "Es ist ein Fehler aufgetreten bei der Überprüfung auf eine neue Version." },
    { "settingsFileNotUsed", "The settings file is not used, so this choice cannot be saved:", "Die Einstellungsdatei wird nicht verwendet, daher kann diese Wahl nicht gespeichert werden:" },
    { "settingsNotSaved", "This choice could not be saved in the settings file:", "Diese Wahl konnte nicht in der Einstellungsdatei gespeichert werden:" },
    { "it is not a regular file that can be read", nullptr, "sie ist keine lesbare gewöhnliche Datei" },
    { "it cannot be written", nullptr, "sie kann nicht geschrieben werden" },
    { "it is read-only", nullptr, "sie ist schreibgeschützt" },
};

// The umlauts in the table are UTF-8 bytes in the source, so every literal is decoded as UTF-8
// before it is compared with a translated string.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Picks the column for the language and falls back to the key when it is null, e.g. "Info" gives
// "Info-Menü" in German but "Info" in English, and "OK" gives "OK" in both.
juce::String expectedText (const TextEntry& entry, bool german)
{
    const auto* text = german ? entry.german : entry.english;
    return utf8 (text != nullptr ? text : entry.key);
}

// One embedded text file and what its header lines and parsed table must show.
struct Resource
{
    const char* name;
    // Raw bytes as embedded, byte order mark included; size counts them without any terminator.
    const char* data;
    int size;
    // The whole first line, compared exactly.
    const char* languageLine;
    const char* countriesLine;
    // The name juce::LocalisedStrings must report after parsing the file.
    const char* languageName;
};

// Pointers and sizes come from the generated binary data; the name, with '.' turned into '_',
// becomes the test name.
const Resource resources[] = {
    { "english.txt", LinveroBinaryData::english_txt, LinveroBinaryData::english_txtSize, "language: English", "countries: au us gb", "English" },
    { "german.txt", LinveroBinaryData::german_txt, LinveroBinaryData::german_txtSize, "language: German", "countries: de at", "German" },
};
} // namespace

//==============================================================================
class InterfaceTextLookup : public ::testing::TestWithParam<bool>
{
};

TEST_P (InterfaceTextLookup, EveryKeyGivesItsTextExactly)
{
    const auto german = GetParam();
    // The bool parameter selects German, and loading by a display language string picks the table
    // for this run.
    loadInterfaceTexts (german ? "de-DE" : "en-US");

    // Rows with null texts are included too; streaming the key makes a failure name it.
    for (const auto& entry : textTable)
        EXPECT_EQ (juce::translate (utf8 (entry.key)), expectedText (entry, german)) << "key " << entry.key;
}

TEST_P (InterfaceTextLookup, KeysIgnoreCase)
{
    const auto german = GetParam();
    loadInterfaceTexts (german ? "de-DE" : "en-US");

    for (const auto& entry : textTable)
    {
        // Rows without a text in this language are skipped: their lookup returns the key
        // unchanged, so an upper-cased key would come back upper-cased and could not equal the
        // key.
        if ((german ? entry.german : entry.english) == nullptr)
            continue;

        const auto key = utf8 (entry.key);
        // Both case variants must reach the same entry, e.g. "DAW_FOLLOW" and "daw_follow" both
        // give "Follow DAW" with the English table.
        EXPECT_EQ (juce::translate (key.toUpperCase()), expectedText (entry, german)) << "key " << entry.key;
        EXPECT_EQ (juce::translate (key.toLowerCase()), expectedText (entry, german)) << "key " << entry.key;
    }
}

// false runs English and true runs German; the lambda turns them into readable test names.
INSTANTIATE_TEST_SUITE_P (Languages, InterfaceTextLookup, ::testing::Values (false, true),
                          [] (const auto& testInfo) { return testInfo.param ? "German" : "English"; });

TEST (InterfaceTexts, TextsBuiltAroundANameKeepTheirBlanks)
{
    loadInterfaceTexts ("en");
    // The first half is a lone blank in English, so the result starts with a space; trimming
    // either half would run the words together.
    EXPECT_EQ (TRANS ("tt_deviceDisconnected_1") + "Device" + TRANS ("tt_deviceDisconnected_2"), " Device disconnected");
    EXPECT_EQ (TRANS ("lastCheck") + "12:00", "Last check 12:00");

    loadInterfaceTexts ("de");
    // The German halves carry their blanks on the inner side: "Routing zu " + "Device" + "
    // aktivieren".
    EXPECT_EQ (TRANS ("tt_deviceEnableRouting_1") + "Device" + TRANS ("tt_deviceEnableRouting_2"), "Routing zu Device aktivieren");
}

TEST (InterfaceTexts, TextsThatAreNoKeyComeBackUnchanged)
{
    for (const auto* language : { "en", "de" })
    {
        loadInterfaceTexts (language);
        // A text that is no key, here a device name, passes through both tables unchanged.
        EXPECT_EQ (TRANS ("Linvero USB"), "Linvero USB");
        // Values are not looked up in reverse: the German text of "Info" is itself no key, so it
        // stays as it is even with the German table loaded.
        EXPECT_EQ (juce::translate (utf8 ("Info-Menü")), utf8 ("Info-Menü"));
        // An empty text gives an empty result, not some entry.
        EXPECT_EQ (TRANS (""), "");
    }
}

//==============================================================================
struct LanguageCase
{
    const char* displayLanguage;
    bool german;
};

class InterfaceTextLanguage : public ::testing::TestWithParam<LanguageCase>
{
};

TEST_P (InterfaceTextLanguage, ChoosesTableByDisplayLanguage)
{
    const auto& c = GetParam();
    loadInterfaceTexts (c.displayLanguage);

    // Only these three keys differ between the tables; the four below have no text in either
    // language and come back as the key for every display language.
    EXPECT_EQ (juce::translate ("Info"), c.german ? utf8 ("Info-Menü") : juce::String ("Info"));
    EXPECT_EQ (juce::translate ("Check for update"), c.german ? juce::String ("Update suchen") : juce::String ("Check for update"));
    EXPECT_EQ (juce::translate ("usbDevice"), c.german ? utf8 ("USB Audio Gerät") : juce::String ("USB audio device"));
    EXPECT_EQ (juce::translate ("OK"), "OK");
    EXPECT_EQ (juce::translate ("Start"), "Start");
    EXPECT_EQ (juce::translate ("Input channel"), "Input channel");
    EXPECT_EQ (juce::translate ("Checking for updates..."), "Checking for updates...");
}

// The test is a case-sensitive substring search: a region "DE" does not count.
INSTANTIATE_TEST_SUITE_P (DisplayLanguages, InterfaceTextLanguage,
                          ::testing::Values (LanguageCase { "de-DE", true },
                                             LanguageCase { "de-AT", true },
                                             LanguageCase { "de-CH", true },
                                             LanguageCase { "de", true },
                                             LanguageCase { "en-US", false },
                                             LanguageCase { "en", false },
                                             LanguageCase { "en-DE", false },
                                             LanguageCase { "DE", false },
                                             LanguageCase { "", false }));

TEST (InterfaceTexts, DefaultChoiceFollowsSystemDisplayLanguage)
{
    // Without an argument the platform's display language decides, and the expectation repeats the
    // same case-sensitive "de" test, so the check holds on any machine.
    loadInterfaceTexts();
    const auto german = platform::getDisplayLanguage().contains ("de");
    EXPECT_EQ (juce::translate ("Info"), german ? utf8 ("Info-Menü") : juce::String ("Info"));
}

TEST (InterfaceTexts, LoadingAgainReplacesTheCurrentTable)
{
    loadInterfaceTexts ("de-DE");
    // juce::translate reads from these current mappings; the table's language name shows which
    // file was parsed.
    auto* first = juce::LocalisedStrings::getCurrentMappings();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getLanguageName(), "German");

    loadInterfaceTexts ("en-US");
    auto* second = juce::LocalisedStrings::getCurrentMappings();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getLanguageName(), "English");
    // The second load replaces the table rather than merging into it: "Info" loses its German
    // text.
    EXPECT_EQ (juce::translate ("Info"), "Info");
}

//==============================================================================
class InterfaceTextResource : public ::testing::TestWithParam<Resource>
{
};

TEST_P (InterfaceTextResource, IsUtf8WithByteOrderMarkAndCrLfLines)
{
    const auto& r = GetParam();
    // More than the three mark bytes, which also keeps the reads at r.size - 2 and r.size - 1 in
    // range.
    ASSERT_GT (r.size, 3);

    const auto* bytes = reinterpret_cast<const unsigned char*> (r.data);
    EXPECT_EQ (bytes[0], 0xef);
    EXPECT_EQ (bytes[1], 0xbb);
    EXPECT_EQ (bytes[2], 0xbf);

    // Validity is checked from byte 3, after the byte order mark.
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (r.data + 3, r.size - 3));

    // Each LF must follow a CR and each CR must precede an LF, so a mixed line ending fails at its
    // own byte offset.
    for (int i = 0; i < r.size; ++i)
    {
        if (bytes[i] == '\n')
        {
            EXPECT_TRUE (i > 0 && bytes[i - 1] == '\r') << "bare line feed at byte " << i;
        }

        if (bytes[i] == '\r')
        {
            EXPECT_TRUE (i + 1 < r.size && bytes[i + 1] == '\n') << "bare carriage return at byte " << i;
        }
    }

    // The file also ends with CRLF, so its last line is terminated.
    EXPECT_EQ (bytes[r.size - 2], '\r');
    EXPECT_EQ (bytes[r.size - 1], '\n');
    // Reads one byte past size: the embedded data must carry a zero terminator, so it can also be
    // read as a C string.
    EXPECT_EQ (r.data[r.size], 0) << "the resource is followed by a zero byte";
}

TEST_P (InterfaceTextResource, StartsWithLanguageAndCountriesLines)
{
    const auto& r = GetParam();
    // The 3 mark bytes are skipped before decoding; fromLines splits at the CRLF pairs, so the
    // header lines compare without a trailing '\r'.
    const auto text = juce::String::fromUTF8 (r.data + 3, r.size - 3);
    const auto lines = juce::StringArray::fromLines (text);

    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[0], r.languageLine);
    EXPECT_EQ (lines[1], r.countriesLine);
}

TEST_P (InterfaceTextResource, HeadingsAndBlankLinesCarryNoEntries)
{
    const auto& r = GetParam();
    const auto text = juce::String::fromUTF8 (r.data + 3, r.size - 3);
    auto numEntries = 0;
    auto numHeadings = 0;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        // Lines starting with a quote count as entries and lines starting with "---" as headings;
        // any other line, apart from the two header lines, must be empty.
        if (line.startsWithChar ('"'))
            ++numEntries;
        else if (line.startsWith ("---"))
            ++numHeadings;
        else if (! line.startsWith ("language:") && ! line.startsWith ("countries:"))
        {
            EXPECT_TRUE (line.isEmpty()) << "unexpected line: " << line;
        }
    }

    // A file without any heading fails even if its entries parse.
    EXPECT_GT (numHeadings, 0);

    // Parsed with case ignored, so two keys that differ only in case collapse into one mapping and
    // the count falls short of numEntries, as does any entry line that yields no mapping.
    const juce::LocalisedStrings table (text, true);
    EXPECT_EQ (table.getMappings().size(), numEntries) << "every entry line holds a distinct key and a value";
    EXPECT_EQ (table.getLanguageName(), r.languageName);
}

// Test names become english_txt and german_txt.
INSTANTIATE_TEST_SUITE_P (Files, InterfaceTextResource, ::testing::ValuesIn (resources),
                          [] (const auto& testInfo) { return juce::String (testInfo.param.name).replaceCharacter ('.', '_').toStdString(); });
