#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/*
    Parses XML that comes from outside the plug-in (the settings file, the update
    server's reply) with juce::XmlDocument, after refusing what would let the text
    take the parser down: a document type declaration (its entities could expand
    without bound or name other files; one mentioned in a comment is none), nesting
    deeper than the caller allows (JUCE's reader recurses once per level) and markup
    JUCE's reader could get stuck on.

    Threads: a plain function, callable from any thread.
*/

/** The document element, or nullptr when the text is refused or does not parse. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, int maxNesting);

/** The deepest element nesting the text can hold, counted from its tags without
    parsing it; stops counting once past limit. Text that JUCE's lenient reader could
    nest differently (a malformed tag, a stray "&" or "<") or never finish (text after a
    processing instruction inside an element) counts as past limit. */
int measureXmlNesting (const juce::String& text, int limit);

/** As above, and tells why a result is past limit: unsafeMarkup is set to true when the
    text holds markup that JUCE's reader could misread or never finish, false when its tags
    nest deeper than limit (or the result is within limit). */
int measureXmlNesting (const juce::String& text, int limit, bool& unsafeMarkup);

/** True when the text holds "<!DOCTYPE" or "<!ENTITY" (in any letter case) as markup: outside
    comments, CDATA sections, processing instructions and the quoted values of tags. */
bool containsDocumentTypeDeclaration (const juce::String& text);

/** The text without its document type declaration when that declares nothing: written where
    JUCE's reader looks for one (after blanks, comments and processing instructions), as
    "<!DOCTYPE", then no "[" (no internal subset) and no "<" before its closing ">", outside
    quoted identifiers, which may hold both. Any other text comes back unchanged, and
    parseUntrustedXml still refuses a declaration left in it. */
juce::String removeEmptyDocumentType (const juce::String& text);
