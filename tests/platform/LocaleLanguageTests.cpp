/*
 * Checks how a display language and a user language are derived from the locale variables. It does
 * this first through LocaleLanguage::fromEnvironment, using a table of LC_ALL, LC_MESSAGES and
 * LANG values, and then through the platform functions that read the process's own environment.
 * Each row expects the language and region joined by a hyphen as the display language, and the
 * language part alone as the user language. Because the platform reads the environment once per
 * process, each process row re-runs the current test in a child process with the row's variables
 * set. The child recognises itself by a marker variable.
 */
#include "platform/LocaleLanguage.h"
#include "platform/Platform.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace
{
// One row: the three variables handed in, where nullptr leaves a variable unset and "" sets it but
// empty, and the two names expected back.
struct EnvironmentCase
{
    const char* name;
    const char* lcAll; // nullptr: unset
    const char* lcMessages;
    const char* lang;
    const char* displayLanguage;
    const char* userLanguage;
};

// Lets gtest print a row by its name alone in messages and test lists, instead of dumping the
// struct's bytes.
void PrintTo (const EnvironmentCase& c, std::ostream* os)
{
    *os << c.name;
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as unset, but a
// set "POSIX" is not skipped and gives "en", as do C, C.UTF-8, paths and names with nothing before
// the underscore. For example, "de_AT.UTF-8@euro" loses codeset and modifier to give "de-AT" and
// "de", while "de_D-E.UTF-8" keeps only "de" because its region is dropped.
const EnvironmentCase environmentCases[] = {
    // name, LC_ALL, LC_MESSAGES, LANG, display language, user language
    { "LangOnly", nullptr, nullptr, "de_DE.UTF-8", "de-DE", "de" },
    { "LcMessagesOverLang", nullptr, "de_AT.UTF-8", "en_US.UTF-8", "de-AT", "de" },
    { "LcAllOverLcMessages", "en_GB.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "en-GB", "en" },
    { "EmptyLcAllSkipped", "", "de_CH.UTF-8", "en_US.UTF-8", "de-CH", "de" },
    { "EmptyLcMessagesSkipped", nullptr, "", "de_DE.UTF-8", "de-DE", "de" },
    { "AllEmpty", "", "", "", "en", "en" },
    { "Unset", nullptr, nullptr, nullptr, "en", "en" },
    { "CLocale", nullptr, nullptr, "C", "en", "en" },
    { "CUtf8Locale", nullptr, nullptr, "C.UTF-8", "en", "en" },
    { "PosixLocale", "POSIX", nullptr, "de_DE.UTF-8", "en", "en" },
    { "CodesetAndModifier", nullptr, nullptr, "de_AT.UTF-8@euro", "de-AT", "de" },
    { "ModifierWithoutCodeset", nullptr, nullptr, "de_DE@euro", "de-DE", "de" },
    { "LegacyCodeset", nullptr, nullptr, "de_DE.ISO-8859-1", "de-DE", "de" },
    { "LanguageWithoutRegion", nullptr, nullptr, "de", "de", "de" },
    { "LanguageAndCodeset", nullptr, nullptr, "de.UTF-8", "de", "de" },
    { "ThreeLetterLanguage", nullptr, nullptr, "nds_DE.UTF-8", "nds-DE", "nds" },
    { "EnglishInGermany", nullptr, nullptr, "en_DE.UTF-8", "en-DE", "en" },
    { "CaseKeptAsWritten", nullptr, nullptr, "DE_de.UTF-8", "DE-de", "DE" },
    { "PathIsNoLanguage", nullptr, nullptr, "/usr/share/locale/de_DE", "en", "en" },
    { "OddRegionDropped", nullptr, nullptr, "de_D-E.UTF-8", "de", "de" },
    { "NoLanguageBeforeRegion", nullptr, nullptr, "_DE.UTF-8", "en", "en" },
};

class LocaleEnvironment : public ::testing::TestWithParam<EnvironmentCase>
{
};

// Calls the function with the row's values directly, so no process state is touched and every row
// can run in the same process.
TEST_P (LocaleEnvironment, GivesJuceStyleLanguageNames)
{
    const auto& c = GetParam();
    const auto language = LocaleLanguage::fromEnvironment (c.lcAll, c.lcMessages, c.lang);

    EXPECT_EQ (language.getDisplayLanguage(), c.displayLanguage);
    EXPECT_EQ (language.getUserLanguage(), c.userLanguage);
}

// Names each instance after its row, so the name field must only hold characters gtest accepts in
// test names.
INSTANTIATE_TEST_SUITE_P (Table, LocaleEnvironment, ::testing::ValuesIn (environmentCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// What the plug-in uses: the process's own environment, read once, so each row runs in a
// process of its own.
const EnvironmentCase processCases[] = {
    { "LcAll", "de_DE.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", "de-DE", "de" },
    { "LcMessages", nullptr, "de_AT.UTF-8@euro", "en_US.UTF-8", "de-AT", "de" },
    { "LangUnderEmptyOnes", "", "", "de_CH.UTF-8", "de-CH", "de" },
    { "CLocale", nullptr, nullptr, "C", "en", "en" },
};

// Marker variable: unset in the ordinary run, set to the row's name in the child started for that
// row.
const char* const processRowVariable = "LINVERO_TEST_LOCALE_ROW";

// Keeps the row's difference between unset and empty: nullptr gives no value, while "" gives an
// empty string.
std::optional<std::string> settingOf (const char* value)
{
    return value != nullptr ? std::optional<std::string> (value) : std::nullopt;
}

class PlatformLanguageOfProcess : public ::testing::TestWithParam<EnvironmentCase>
{
};

TEST_P (PlatformLanguageOfProcess, FollowsTheEnvironment)
{
    const auto& c = GetParam();
    const auto* row = std::getenv (processRowVariable);

    // Parent side: runs this same test in a child with the marker and the three variables, and
    // passes only if the helper reports 0.
    if (row == nullptr)
    {
        EXPECT_EQ (testing_support::runCurrentTestInChildProcess ({ { processRowVariable, c.name },
                                                                   { "LC_ALL", settingOf (c.lcAll) },
                                                                   { "LC_MESSAGES", settingOf (c.lcMessages) },
                                                                   { "LANG", settingOf (c.lang) } }),
                   0);
        return;
    }

    // Child side: the marker must name this row, or the child would check another row's
    // environment against this row's expectations.
    ASSERT_EQ (std::string (row), c.name);
    EXPECT_EQ (platform::getDisplayLanguage(), c.displayLanguage);
    EXPECT_EQ (platform::getUserLanguage(), c.userLanguage);
}

INSTANTIATE_TEST_SUITE_P (Table, PlatformLanguageOfProcess, ::testing::ValuesIn (processCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (PlatformLanguage, IsReadOncePerProcess)
{
    // Forces the once-per-process reading, if it has not happened yet, before LC_ALL is changed.
    const auto display = platform::getDisplayLanguage();
    const auto user = platform::getUserLanguage();

    const auto* previous = std::getenv ("LC_ALL");
    const std::string saved = previous != nullptr ? previous : "";
    // Picks a locale whose language differs from the one already read ("fr" when it starts with
    // "de", "de" otherwise), so answers that followed the new LC_ALL would fail the checks.
    setenv ("LC_ALL", display.startsWith ("de") ? "fr_FR.UTF-8" : "de_AT.UTF-8", 1);

    EXPECT_EQ (platform::getDisplayLanguage(), display);
    EXPECT_EQ (platform::getUserLanguage(), user);

    // Restores LC_ALL, unsetting it again if it was unset, because other tests in this process
    // read the environment.
    if (previous != nullptr)
        setenv ("LC_ALL", saved.c_str(), 1);
    else
        unsetenv ("LC_ALL");
}
} // namespace
