/*
 * Picks the compiled-in German or English text table by a language name, strips a leading
 * byte-order mark, and installs the result as JUCE's current localisation mappings.
 */
#include "InterfaceTexts.h"

#include "platform/Platform.h"

#include <LinveroBinaryData.h>

namespace
{
juce::String textFromResource (const char* data, int size)
{
    auto text = juce::String::fromUTF8 (data, size);

    // fromUTF8 keeps the byte-order mark, which would hide the first line from the parser.
    if (text.startsWithChar ((juce::juce_wchar) 0xfeff))
        text = text.substring (1);

    return text;
}
} // namespace

void loadInterfaceTexts()
{
    loadInterfaceTexts (platform::getDisplayLanguage());
}

void loadInterfaceTexts (const juce::String& displayLanguage)
{
    // A plain substring test, so any name containing lower-case "de" selects German.
    const auto german = displayLanguage.contains ("de");

    const auto text = german ? textFromResource (LinveroBinaryData::german_txt, LinveroBinaryData::german_txtSize)
                             : textFromResource (LinveroBinaryData::english_txt, LinveroBinaryData::english_txtSize);

    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (text, true));
}
