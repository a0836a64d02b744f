#include "UntrustedXml.h"

#include <cstring>

namespace
{
bool startsWith (juce::String::CharPointerType p, const char* prefix)
{
    return p.compareUpTo (juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

/** Moves past the next occurrence of terminator, or to the end of the text. */
void skipPast (juce::String::CharPointerType& p, const char* terminator)
{
    while (! p.isEmpty() && ! startsWith (p, terminator))
        ++p;

    for (auto i = std::strlen (terminator); i > 0 && ! p.isEmpty(); --i)
        ++p;
}
} // namespace

int measureXmlNesting (const juce::String& text, int limit)
{
    auto p = text.getCharPointer();
    int depth = 0, deepest = 0;

    while (! p.isEmpty() && deepest <= limit)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))       { skipPast (p, "-->"); continue; }
        if (startsWith (p, "<![CDATA[")) { skipPast (p, "]]>"); continue; }
        if (startsWith (p, "<?") || startsWith (p, "<!")) { skipPast (p, ">"); continue; }

        const bool closing = startsWith (p, "</");
        juce::juce_wchar quote = 0, previous = 0;

        for (++p; ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (quote != 0)             { if (c == quote) quote = 0; }
            else if (c == '"' || c == '\'') quote = c;
            else if (c == '>')          break;

            previous = c;
        }

        if (closing)
            depth = juce::jmax (0, depth - 1);
        else if (previous != '/')
            deepest = juce::jmax (deepest, ++depth);
        else
            deepest = juce::jmax (deepest, depth + 1);

        if (! p.isEmpty())
            ++p;
    }

    return deepest;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxNesting)
{
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return {};

    if (measureXmlNesting (text, maxNesting) > maxNesting)
        return {};

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}
