#include "core/UntrustedXml.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (int depth)
{
    juce::String text;

    for (int i = 0; i < depth; ++i)
        text << "<a>";

    for (int i = 0; i < depth; ++i)
        text << "</a>";

    return text;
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
        EXPECT_EQ (measureXmlNesting (c.text, 1000), c.expected) << c.name;

    // Counting stops once past the limit.
    EXPECT_EQ (measureXmlNesting (nested (100000), 64), 65);
}

TEST (UntrustedXml, RefusesWhatCouldTakeTheParserDown)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool parses;
    };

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
