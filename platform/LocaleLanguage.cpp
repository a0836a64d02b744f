/*
 * Reduces a POSIX locale name to its language and region and writes them as JUCE gives them on
 * Windows, with the fixed fallback language when the name yields none. fromEnvironment picks the
 * first set variable and passes it to fromLocaleName, whose result the two getters format.
 */
#include "LocaleLanguage.h"

namespace
{
bool isAsciiLetters (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

bool isAsciiLettersOrDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}
} // namespace

LocaleLanguage LocaleLanguage::fromEnvironment (const char* lcAll, const char* lcMessages, const char* lang)
{
    // The first non-empty value decides even when it names no language: LC_ALL set to "C" gives no
    // language although LANG may name one.
    for (const auto* value : { lcAll, lcMessages, lang })
        if (value != nullptr && *value != 0)
            return fromLocaleName (juce::String::fromUTF8 (value));

    return {};
}

LocaleLanguage LocaleLanguage::fromLocaleName (const juce::String& name)
{
    // Each step cuts at the first separator, for example "de_AT.UTF-8@euro" to "de_AT.UTF-8", then
    // "de_AT", then "de".
    const auto withoutModifier = name.upToFirstOccurrenceOf ("@", false, false);
    const auto languageAndRegion = withoutModifier.upToFirstOccurrenceOf (".", false, false);
    const auto language = languageAndRegion.upToFirstOccurrenceOf ("_", false, false);

    // "C" and "POSIX" name no language, and neither do paths or other odd names.
    if (! isAsciiLetters (language) || language.length() > 3 || language.length() < 2)
        return {};

    auto region = languageAndRegion.fromFirstOccurrenceOf ("_", false, false);

    // A region with other characters, such as "AT_x" from "de_AT_x", is dropped while the language
    // is kept; without an underscore the region is already empty.
    if (! isAsciiLettersOrDigits (region))
        region = {};

    return { language, region };
}

juce::String LocaleLanguage::getDisplayLanguage() const
{
    if (language.isEmpty())
        return fallbackLanguage;

    return region.isEmpty() ? language : language + "-" + region;
}

juce::String LocaleLanguage::getUserLanguage() const
{
    return language.isEmpty() ? juce::String (fallbackLanguage) : language;
}
