#include "UntrustedXml.h"

#include <cstring>

namespace
{
using CharPointer = juce::String::CharPointerType;

bool startsWith (CharPointer p, const char* prefix)
{
    return p.compareUpTo (juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

bool startsWithIgnoreCase (CharPointer p, const char* prefix)
{
    return p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

/** Moves past the next occurrence of terminator; false when there is none. */
bool skipPast (CharPointer& p, const char* terminator)
{
    const auto index = p.indexOf (juce::CharPointer_ASCII (terminator));

    if (index < 0)
        return false;

    p += index + (int) std::strlen (terminator);
    return true;
}

/** The ASCII part of JUCE's tag and attribute name characters. */
bool isNameCharacter (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '_' || c == '-' || c == ':' || c == '.';
}

void skipNameCharacters (CharPointer& p)
{
    while (isNameCharacter (*p))
        ++p;
}

void skipSpaces (CharPointer& p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
}

/** Moves past a reference such as "&amp;" or "&#60;"; false when it is not one. */
bool skipReference (CharPointer& p)
{
    ++p;

    if (*p == '#')
        ++p;

    const auto nameStart = p;
    skipNameCharacters (p);

    if (p == nameStart || *p != ';')
        return false;

    ++p;
    return true;
}

/** True when blanks, comments and processing instructions lead on to text rather than
    to a tag or the end. After a processing instruction inside an element, JUCE's reader
    then goes back before the instruction and loops for ever. */
bool isFollowedByText (CharPointer p)
{
    for (;;)
    {
        skipSpaces (p);

        if (startsWith (p, "<!--"))
        {
            p += 4;

            if (! skipPast (p, "-->"))
                return false;
        }
        else if (startsWith (p, "<?"))
        {
            p += 2;

            if (! skipPast (p, "?>"))
                return false;
        }
        else
        {
            return ! p.isEmpty() && *p != '<';
        }
    }
}

/** Moves past a start tag from its name on; false when it is not written as
    name, then name="value" pairs, then ">" or "/>". */
bool skipStartTag (CharPointer& p, bool& selfClosing)
{
    skipNameCharacters (p);

    for (;;)
    {
        skipSpaces (p);

        if (*p == '/' && p[1] == '>')
        {
            p += 2;
            selfClosing = true;
            return true;
        }

        if (*p == '>')
        {
            ++p;
            selfClosing = false;
            return true;
        }

        if (! isNameCharacter (*p))
            return false;

        skipNameCharacters (p);
        skipSpaces (p);

        if (*p != '=')
            return false;

        ++p;
        skipSpaces (p);
        const auto quote = *p;

        if (quote != '"' && quote != '\'')
            return false;

        for (++p; *p != quote;)
        {
            if (p.isEmpty())
                return false;

            if (*p != '&')
                ++p;
            else if (! skipReference (p))
                return false;
        }

        ++p;
    }
}
} // namespace

// JUCE's reader is lenient: after a malformed tag or reference it reads on from
// wherever it stopped, so it could see tags where this count sees a quoted value,
// a comment or a reference. Such text counts as too deep, and so does text after a
// processing instruction inside an element, which JUCE's reader never gets past.
int measureXmlNesting (const juce::String& text, int limit, bool& unsafeMarkup)
{
    unsafeMarkup = false;

    const auto unsafe = [&]
    {
        unsafeMarkup = true;
        return limit + 1;
    };

    auto p = text.getCharPointer();
    int depth = 0, deepest = 0;

    while (! p.isEmpty() && deepest <= limit)
    {
        if (*p == '&')
        {
            if (! skipReference (p))
                return unsafe();

            continue;
        }

        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            p += 4;

            if (! skipPast (p, "-->"))
                break;
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p += 9;

            if (! skipPast (p, "]]>"))
                break;
        }
        else if (startsWith (p, "<?"))
        {
            p += 2;

            if (! skipPast (p, "?>"))
                break;

            if (depth > 0 && isFollowedByText (p))
                return unsafe();
        }
        else if (startsWith (p, "</"))
        {
            if (! skipPast (p, ">"))
                break;

            depth = juce::jmax (0, depth - 1);
        }
        else if (isNameCharacter (p[1]))
        {
            ++p;
            bool selfClosing = false;

            if (! skipStartTag (p, selfClosing))
                return unsafe();

            deepest = juce::jmax (deepest, depth + 1);

            if (! selfClosing)
                ++depth;
        }
        else
        {
            return unsafe();
        }
    }

    return juce::jmin (deepest, limit + 1);
}

int measureXmlNesting (const juce::String& text, int limit)
{
    bool unsafeMarkup = false;
    return measureXmlNesting (text, limit, unsafeMarkup);
}

bool containsDocumentTypeDeclaration (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
        }
        else if (startsWith (p, "<!--"))
        {
            p += 4;

            if (! skipPast (p, "-->"))
                return false;
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p += 9;

            if (! skipPast (p, "]]>"))
                return false;
        }
        else if (startsWith (p, "<?"))
        {
            p += 2;

            if (! skipPast (p, "?>"))
                return false;
        }
        else if (startsWithIgnoreCase (p, "<!DOCTYPE") || startsWithIgnoreCase (p, "<!ENTITY"))
        {
            return true;
        }
        else if (isNameCharacter (p[1]))
        {
            // A start tag, whose quoted values may hold anything; a malformed one is
            // measureXmlNesting's to refuse.
            ++p;
            bool selfClosing = false;

            if (! skipStartTag (p, selfClosing) && ! p.isEmpty())
                ++p;
        }
        else
        {
            ++p;
        }
    }

    return false;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxNesting)
{
    if (containsDocumentTypeDeclaration (text))
        return {};

    if (measureXmlNesting (text, maxNesting) > maxNesting)
        return {};

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

juce::String removeEmptyDocumentType (const juce::String& text)
{
    // As juce::XmlDocument skips what comes before a declaration.
    auto p = text.getCharPointer();

    for (;;)
    {
        p.incrementToEndOfWhitespace();

        if (startsWith (p, "<!--"))
        {
            p += 4;

            if (! skipPast (p, "-->"))
                return text;
        }
        else if (startsWith (p, "<?"))
        {
            p += 2;

            if (! skipPast (p, "?>"))
                return text;
        }
        else
        {
            break;
        }
    }

    if (! startsWith (p, "<!DOCTYPE"))
        return text;

    const auto start = p;

    // A quoted identifier may hold any character but its quote, ">" and "[" included.
    for (p += 9; *p != '>'; ++p)
    {
        if (p.isEmpty() || *p == '[' || *p == '<')
            return text;

        if (*p == '"' || *p == '\'')
        {
            const auto quote = *p;

            for (++p; *p != quote; ++p)
                if (p.isEmpty())
                    return text;
        }
    }

    ++p;
    return juce::String (text.getCharPointer(), start) + juce::String (p);
}
