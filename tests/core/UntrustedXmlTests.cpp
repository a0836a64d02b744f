/*
 * Tests the guards placed in front of JUCE's XML reader: measureXmlNesting counts element depth
 * from the tags and, through an optional flag, reports markup the reader could misread, while
 * parseUntrustedXml returns null for text that is too deep, declares a document type or does not
 * parse. removeEmptyDocumentType and containsDocumentTypeDeclaration handle document type
 * declarations apart from parsing. Each test walks a table of named cases and reports the name
 * with any failure.
 */
#include "core/UntrustedXml.h"

#include <gtest/gtest.h>

namespace
{
// Builds depth levels of one element opened and then closed; for example, nested (2) is
// <a><a></a></a>, with depth 2.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

TEST (UntrustedXml, MeasuresNestingFromTags)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int expected;
    };

    const Case cases[] = {
        { "Empty", "", 0 },
        { "Flat", "<r><a/><b x=\"1\"></b></r>", 2 },
        { "Declaration", "<?xml version=\"1.0\"?><r><a/></r>", 2 },
        { "SelfClosingInside", "<r><a><b/></a></r>", 3 },
        { "CommentsAndCdataDoNotCount", "<r><!-- <a><a><a> --><![CDATA[<a><a>]]></r>", 1 },
        { "GreaterThanInsideQuotes", "<r a=\"x>y\"><b/></r>", 2 },
        { "SlashInsideQuotesIsNoSelfClose", "<r a=\"/\"><b/></r>", 2 },
        { "Deep", nested (500), 500 },
        { "UnclosedDeep", juce::String::repeatedString ("<a>", 300), 300 },
    };

    for (const auto& c : cases)
    {
        // The flag starts true, so the test proves that the call clears it rather than leaving it
        // alone.
        bool unsafeMarkup = true;
        // Both overloads must agree; comments, CDATA, the declaration and characters inside quotes
        // add nothing, and tags left open still add depth, as UnclosedDeep shows.
        EXPECT_EQ (measureXmlNesting (c.text, 1000), c.expected) << c.name;
        EXPECT_EQ (measureXmlNesting (c.text, 1000, unsafeMarkup), c.expected) << c.name;
        // None of these cases holds markup that the flag reports.
        EXPECT_FALSE (unsafeMarkup) << c.name;
    }

    // Counting stops once past the limit; text that only nests deep is no unsafe markup.
    bool unsafeMarkup = true;
    // With a limit of 64 the count stops at 65, one past the limit, instead of walking all 100000
    // levels, so the result only tells that the limit was passed.
    EXPECT_EQ (measureXmlNesting (nested (100000), 64), 65);
    EXPECT_EQ (measureXmlNesting (nested (100000), 64, unsafeMarkup), 65);
    EXPECT_FALSE (unsafeMarkup);
}

TEST (UntrustedXml, RefusesWhatCouldTakeTheParserDown)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool parses;
    };

    // With a limit of 32, nested (32) parses and nested (33) does not, so depth equal to the limit
    // is allowed; entity declarations, plain text and unterminated text are refused too.
    const Case cases[] = {
        { "Plain", "<r><AutoUpdateCheck enabled=\"1\"/></r>", true },
        { "WithDeclaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>", true },
        { "AtTheLimit", nested (32), true },
        { "BeyondTheLimit", nested (33), false },
        { "VeryDeep", nested (100000), false },
        { "EntityExpansion", "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><r>&b;</r>", false },
        { "ExternalEntity", "<!doctype r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>", false },
        { "NotXml", "plain text", false },
        { "Unterminated", "<r><a>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseUntrustedXml (c.text, 32) != nullptr, c.parses) << c.name;
}

/** Text where JUCE's reader, reading on after a malformed part, would find
    elements that a plain count of the tags does not see, or would never finish. */
TEST (UntrustedXml, CountsWhatJuceCouldMisreadAsTooDeep)
{
    // 300000 opening tags are hidden inside each malformed part, so a plain tag count that skipped
    // the part would see a shallow document.
    const auto deep = juce::String::repeatedString ("<b>", 300000);

    struct Case
    {
        const char* name;
        juce::String text;
    };

    // Some cases hold no deep text at all, such as BareAmpersand, so the flagged markup alone must
    // push the count past 32.
    const Case cases[] = {
        { "QuoteWhereNoValueStarts", "<r><a \"" + deep + "\"></a></r>" },
        { "ReferenceRunningIntoAComment", "<r>&x<!--;" + deep + "--></r>" },
        { "ReferenceRunningPastTheQuote", "<r><a x=\"&e\" q;y=\"" + deep + "\"></a></r>" },
        { "BareAmpersand", "<r>fish & chips</r>" },
        { "SpaceAfterTheLessThan", "<r>< a/></r>" },
        { "ValueWithoutQuotes", "<r><a x=1/></r>" },
        { "AttributeWithoutValue", "<r><a x/></r>" },
        { "DeclarationInsideTheDocument", "<r><!ELEMENT r ANY></r>" },
        { "ProcessingInstructionBeforeText", "<r>a<?p?>b</r>" }, // JUCE's reader never returns
        { "ProcessingInstructionAndCommentBeforeText", "<r><?p?> <!--c--><?q?>text</r>" },
    };

    for (const auto& c : cases)
    {
        // The flag starts false, so only the call can set it.
        bool unsafeMarkup = false;
        EXPECT_GT (measureXmlNesting (c.text, 32), 32) << c.name;
        EXPECT_GT (measureXmlNesting (c.text, 32, unsafeMarkup), 32) << c.name;
        EXPECT_TRUE (unsafeMarkup) << c.name;
        // Every case must also be refused, matching a count above the limit.
        EXPECT_EQ (parseUntrustedXml (c.text, 32), nullptr) << c.name;
    }
}

TEST (UntrustedXml, AcceptsReferencesAndQuotedValues)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int expected;
    };

    // Well-formed references, either quote style, spaces around the equals sign, a slash inside a
    // value and processing instructions must neither raise the count nor stop parsing;
    // NameCharacters gives 3 for r:x, a-b.c_d and e1.
    const Case cases[] = {
        { "References", "<r a=\"x &amp; y &#60; &#x3C; &quot;\">fish &amp; chips &lt;b&gt;</r>", 1 },
        { "SpacesAndSingleQuotes", "<r><a b = 'v\"<c>' c=\"w'\"\n/></r>", 2 },
        { "SelfClosingAfterValue", "<r><a b=\"/\"/><c/></r>", 2 },
        { "NameCharacters", "<r:x><a-b.c_d e:f=\"1\"><e1/></a-b.c_d></r:x>", 3 },
        { "ProcessingInstructionsOutsideTheElements", "<?xml version=\"1.0\"?><?p x?><r/><?q?>", 1 },
        { "ProcessingInstructionsBeforeTags", "<r><?p?> <a><?q?><!--c--><b/><?s?></a></r>", 3 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (measureXmlNesting (c.text, 32), c.expected) << c.name;
        EXPECT_NE (parseUntrustedXml (c.text, 32), nullptr) << c.name;
    }
}

/** Only a declaration where JUCE's reader takes one, with nothing declared in it, is removed. */
TEST (UntrustedXml, RemovesOnlyADocumentTypeThatDeclaresNothing)
{
    struct Case
    {
        const char* name;
        juce::String text;
        juce::String expected;
    };

    const juce::String doc = "<r a=\"1\"/>";

    // A declaration is removed only when it is upper case, found before the root, and closed by a
    // greater-than sign outside quotes, with no internal subset and no less-than sign before its
    // end; AfterDeclarationAndComment shows that the text around it, including the newline after
    // it, is kept.
    const Case cases[] = {
        { "NameOnly", "<!DOCTYPE r>" + doc, doc },
        { "AfterDeclarationAndComment", "<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE r>\n" + doc, "<?xml version=\"1.0\"?>\n<!-- c -->\n\n" + doc },
        { "ExternalIdentifier", "<!DOCTYPE r SYSTEM \"r.dtd\">" + doc, doc },
        { "GreaterThanInQuotedIdentifier", "<!DOCTYPE r SYSTEM \"http://x/a>b.dtd\">" + doc, doc },
        { "BracketsAndLessThanInSingleQuotes", "<!DOCTYPE r PUBLIC '-//a>[<]//EN' 'r\".dtd'>" + doc, doc },
        { "UnclosedQuote", "<!DOCTYPE r SYSTEM \"r.dtd>" + doc, "<!DOCTYPE r SYSTEM \"r.dtd>" + doc },
        { "AfterACommentMentioningOne", "<!-- <!DOCTYPE x> -->\n<!DOCTYPE r>" + doc, "<!-- <!DOCTYPE x> -->\n" + doc },
        { "InternalSubset", "<!DOCTYPE r [<!ENTITY e \"x\">]>" + doc, "<!DOCTYPE r [<!ENTITY e \"x\">]>" + doc },
        { "LessThanBeforeTheEnd", "<!DOCTYPE r <!ENTITY e \"x\">>" + doc, "<!DOCTYPE r <!ENTITY e \"x\">>" + doc },
        { "NotClosed", "<!DOCTYPE r", "<!DOCTYPE r" },
        { "LowerCase", "<!doctype r>" + doc, "<!doctype r>" + doc },
        { "AfterTheRoot", doc + "<!DOCTYPE r>", doc + "<!DOCTYPE r>" },
        { "None", doc, doc },
    };

    for (const auto& c : cases)
        EXPECT_EQ (removeEmptyDocumentType (c.text), c.expected) << c.name;

    // What is left is read; a declaration left in the text is still refused.
    EXPECT_NE (parseUntrustedXml (removeEmptyDocumentType ("<!DOCTYPE r>" + doc), 32), nullptr);
    EXPECT_EQ (parseUntrustedXml ("<!DOCTYPE r>" + doc, 32), nullptr);
}

/** A declaration counts only as markup: not in a comment, a CDATA section, a processing
    instruction or a quoted value. */
TEST (UntrustedXml, FindsDocumentTypeDeclarationsOnlyAsMarkup)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool declares;
    };

    // A declaration counts wherever it is real markup, even inside the root or after a malformed
    // tag, but not when the text breaks off inside a comment, tag or value before it.
    const Case cases[] = {
        { "Prolog", "<!DOCTYPE r><r/>", true },
        { "LowerCase", "<!doctype r><r/>", true },
        { "EntityInsideTheRoot", "<r><!ENTITY e \"x\"></r>", true },
        { "AfterAComment", "<!-- c --><!DOCTYPE r [<!ENTITY e \"x\">]><r/>", true },
        { "InAComment", "<!-- <!DOCTYPE r [<!ENTITY e \"x\">]> --><r/>", false },
        { "InACommentInsideTheRoot", "<r><!-- <!DOCTYPE r> --></r>", false },
        { "InCdata", "<r><![CDATA[<!DOCTYPE r>]]></r>", false },
        { "InAProcessingInstruction", "<?p <!DOCTYPE r>?><r/>", false },
        { "InAQuotedValue", "<r a=\"<!DOCTYPE r>\" b='<!ENTITY'/>", false },
        { "AfterAQuotedValue", "<r a=\"x\"><!DOCTYPE r></r>", true },
        { "UnclosedComment", "<r/><!-- <!DOCTYPE r>", false },
        { "UnclosedTag", "<r", false },
        { "UnclosedValue", "<r a=\"<!DOCTYPE r>", false },
        { "MalformedTagBeforeOne", "<r a=1><!DOCTYPE r></r>", true },
        { "None", "<r><a/></r>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (containsDocumentTypeDeclaration (c.text), c.declares) << c.name;

    // What declares nothing is read; a comment mentioning a declaration is no reason to refuse.
    EXPECT_NE (parseUntrustedXml ("<!-- no <!DOCTYPE here --><r><!-- nor <!ENTITY --></r>", 32), nullptr);
}
