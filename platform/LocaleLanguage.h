#pragma once

#include <juce_core/juce_core.h>

/**
    The language and region that a POSIX locale name gives, such as "de" and "AT"
    for "de_AT.UTF-8@euro", written as JUCE's SystemStats gives them on Windows:
    "de-AT" for the display language and "de" for the user's language.

    Only the name is read; the process's locale is never set, so any thread may use it.
*/
struct LocaleLanguage
{
    /** The language of the C library's messages, from the values of LC_ALL, LC_MESSAGES
        and LANG (nullptr when unset): the first that is set and not empty wins. */
    static LocaleLanguage fromEnvironment (const char* lcAll, const char* lcMessages, const char* lang);

    /** Language and region of a name written language[_region][.codeset][@modifier];
        none for "C", "POSIX" and names that do not start with a two- or three-letter language. */
    static LocaleLanguage fromLocaleName (const juce::String& name);

    /** "de-AT", or "de" without a region; "en" when there is no language. */
    juce::String getDisplayLanguage() const;

    /** "de"; "en" when there is no language. */
    juce::String getUserLanguage() const;

    /** The language when none is named, as JUCE gives it on Windows. */
    static constexpr const char* fallbackLanguage = "en";

    juce::String language; // ISO 639 code as written in the name; empty when none
    juce::String region;   // ISO 3166 code as written in the name; may be empty
};
