/*
 * Tests the wide-character XML tree and the wide-text helpers. The XML tests cover the writer's
 * tab-indented, escaped output, reading that output back into an equal tree, slash-path lookups,
 * how the reader handles malformed input, and in-place unescaping. Helpers in the anonymous
 * namespace build a fixed sample tree and random trees, and compare trees by shape, name and
 * text-node flag. They also write a reference format recursively, and the writer is checked
 * against it over many random trees. A very deep tree is parsed, written and destroyed on a thread
 * with a reduced stack, and a counting stream buffer checks the size of that output without
 * storing it.
 */
#include "core/WideXmlNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <streambuf>

namespace
{
// Uses the stream overload of write, which the first test shows starts at level zero and ends with
// a line break after the root.
std::wstring writeToText (const WideXmlNode& node)
{
    std::wostringstream stream;
    WideXmlNode::write (stream, node);
    return stream.str();
}

// Builds root with A holding text, B holding C, and D with an empty text. C's text contains &, <
// and >, so escaping and unescaping are both exercised by the round trip.
std::unique_ptr<WideXmlNode> makeSample()
{
    auto root = std::make_unique<WideXmlNode> (nullptr, false, L"root");
    addTextChild (*root, L"A", L"one");
    auto* b = root->addChild (std::make_unique<WideXmlNode> (root.get(), false, L"B"));
    addTextChild (*b, L"C", L"two & <three>");
    addTextChild (*root, L"D", L"");
    return root;
}

// Recurses child by child over the text-node flag, the name and the child count. For a text node
// the name is its content, so text is compared too; parents are not.
bool sameTree (const WideXmlNode& a, const WideXmlNode& b)
{
    if (a.isTextNode() != b.isTextNode() || a.getName() != b.getName() || a.getChildren().size() != b.getChildren().size())
        return false;

    for (size_t i = 0; i < a.getChildren().size(); ++i)
        if (! sameTree (*a.getChildren()[i], *b.getChildren()[i]))
            return false;

    return true;
}

// The writer's format written the plain recursive way, to compare the writer with.
void writeRecursively (std::wostream& stream, const WideXmlNode& node, unsigned level)
{
    // A text node's name is its content. Only &, < and > are escaped, while names are written as
    // they stand.
    if (node.isTextNode())
    {
        for (auto c : node.getName())
            stream << (c == L'&' ? L"&amp;" : c == L'<' ? L"&lt;" : c == L'>' ? L"&gt;" : std::wstring (1, c));

        return;
    }

    // Every element below the starting level begins on its own line with one tab per level; the
    // top element begins wherever the stream is.
    if (level > 0)
        stream << L'\n' << std::wstring (level, L'\t');

    stream << L'<' << node.getName() << L'>';

    for (auto& child : node.getChildren())
        writeRecursively (stream, *child, level + 1);

    // The closing tag gets its own indented line only when the last child is an element. After
    // text, or with no children, it follows straight on, giving <A>one</A> and <D></D>.
    if (! node.getChildren().empty() && ! node.getChildren().back()->isTextNode())
        stream << L'\n' << std::wstring (level, L'\t');

    stream << L"</" << node.getName() << L'>';

    // Only a call at level 0 ends with a line break, so output started at level 1 or 2 begins with
    // a line break and ends without one.
    if (level == 0)
        stream << L'\n';
}

// Names include an empty one, one with a space and a bare &, and texts include empty and
// whitespace-only values, so the comparison covers input the writer does not escape or trim.
void addRandomChildren (WideXmlNode& node, std::mt19937& random, int depth)
{
    static const wchar_t* const texts[] = { L"", L"1", L"a & b", L"<x>", L" \t ", L"\x00e9\x4e2d" };
    static const wchar_t* const names[] = { L"A", L"ChannelMapping", L"", L"x y", L"&" };

    // A node below depth 5 gets 0 to 3 children, and a node at depth 6 gets none, so the recursion
    // always ends.
    const auto count = depth > 5 ? 0 : (int) (random() % 4);

    for (int i = 0; i < count; ++i)
    {
        if (random() % 3 == 0)
        {
            // About one child in three is a text node, which never gets children of its own.
            node.addChild (std::make_unique<WideXmlNode> (&node, true, texts[random() % std::size (texts)]));
        }
        else
        {
            auto* child = node.addChild (std::make_unique<WideXmlNode> (&node, false, names[random() % std::size (names)]));
            addRandomChildren (*child, random, depth + 1);
        }
    }
}

// Counts what is written without keeping it.
struct CountingBuffer : public std::wstreambuf
{
    // Counts every character, and tabs and line breaks separately, but keeps none of them.
    std::streamsize total = 0, tabs = 0, newLines = 0;

    // Bulk writes arrive here. Returning n reports every character as accepted, so the stream
    // never enters a failed state.
    std::streamsize xsputn (const wchar_t* s, std::streamsize n) override
    {
        for (std::streamsize i = 0; i < n; ++i)
            count (s[i]);

        return n;
    }

    // With no put area set, single characters also arrive here. Returning c rather than eof tells
    // the stream the write succeeded.
    int_type overflow (int_type c) override
    {
        if (c != traits_type::eof())
            count ((wchar_t) c);

        return c;
    }

    void count (wchar_t c)
    {
        ++total;
        tabs += c == L'\t' ? 1 : 0;
        newLines += c == L'\n' ? 1 : 0;
    }
};

// Runs work on a thread with a small stack, where deep recursion would overflow it.
void runOnSmallStack (std::function<void()> work)
{
    struct SmallStackThread : public juce::Thread
    {
        // Requests a 128 KiB stack, which the deep-tree test treats as too small for one frame per
        // level of a 5000-deep tree.
        explicit SmallStackThread (std::function<void()> w) : juce::Thread ("small stack", 128 * 1024), work (std::move (w)) {}
        void run() override { work(); }
        std::function<void()> work;
    };

    SmallStackThread thread (std::move (work));
    // A failed ASSERT_TRUE returns only from this helper, not from the calling test.
    ASSERT_TRUE (thread.startThread());
    // Waits with no timeout, so everything the work wrote is complete before the caller checks it.
    ASSERT_TRUE (thread.waitForThreadToExit (-1));
}
} // namespace

TEST (WideXmlNodeTest, WritesTabIndentedElementsAndEscapedText)
{
    auto root = makeSample();

    // A/B/D are at level 1 with one tab and C is at level 2 with two. B closes on its own line
    // because its last child is an element, and C's text appears escaped.
    EXPECT_EQ (writeToText (*root),
               L"<root>\n"
               L"\t<A>one</A>\n"
               L"\t<B>\n"
               L"\t\t<C>two &amp; &lt;three&gt;</C>\n"
               L"\t</B>\n"
               L"\t<D></D>\n"
               L"</root>\n");
}

TEST (WideXmlNodeTest, RoundTripGivesTheSameTree)
{
    auto root = makeSample();
    auto read = parseWideXml (writeToText (*root));

    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (sameTree (*root, *read));
    // The path is followed as B, then C, and the text comes back unescaped; "x" would be returned
    // only if the path were missing.
    EXPECT_EQ (getChildText (read.get(), L"B/C", L"x"), L"two & <three>");
}

TEST (WideXmlNodeTest, EmptyElementHasNoTextUntilReadBack)
{
    WideXmlNode root (nullptr, false, L"root");
    root.addChild (std::make_unique<WideXmlNode> (&root, false, L"X"));

    // An element built with no children has no text, so the default comes back.
    EXPECT_EQ (getChildText (&root, L"X", L"default"), L"default");

    auto read = parseWideXml (writeToText (root));
    ASSERT_NE (read, nullptr);
    // After writing <X></X> and reading it back, the reader gives X an empty text instead of no
    // text.
    EXPECT_EQ (getChildText (read.get(), L"X", L"default"), L"");
}

TEST (WideXmlNodeTest, PathSearchStopsAtTextAndFollowsOnlyTheFirstMatch)
{
    auto tree = parseWideXml (L"<r><P><Q>1</Q></P><P><Z>2</Z></P></r>");
    ASSERT_NE (tree, nullptr);

    EXPECT_EQ (getChildText (tree.get(), L"P/Q", L"-"), L"1");
    // Only the first P is followed, and it has no Z, so the second P's Z is never found.
    EXPECT_EQ (WideXmlNode::findChildByPath (tree.get(), L"P/Z"), nullptr);
    EXPECT_EQ (getChildTextOrEmpty (nullptr, L"P"), L"");

    WideXmlNode textFirst (nullptr, false, L"r");
    textFirst.addChild (std::make_unique<WideXmlNode> (&textFirst, true, L"text"));
    addTextChild (textFirst, L"Wanted", L"v");
    // The first child is a text node, and the search stops there, so Wanted is missed and the
    // default is returned.
    EXPECT_EQ (getChildText (&textFirst, L"Wanted", L"default"), L"default");
}

TEST (WideXmlNodeTest, ReaderIsTolerant)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* expectedRoot; // nullptr: no tree
        size_t expectedChildren;
    };

    // Input with no tags gives no tree, and a leading mark, whitespace and a declaration are
    // skipped. A mismatched or missing closing tag still keeps the child, and anything after the
    // first root is ignored.
    const Case cases[] = {
        { L"no tags at all", nullptr, 0 },
        { L"", nullptr, 0 },
        { L"\xfeff  <?xml version=\"1.0\"?>\n<root><a>1</a></root>", L"root", 1 },
        { L"<outer><inner/></outer>", L"outer", 1 },
        { L"<single/>", L"single", 0 },
        { L"<root><a>1</b></root>", L"root", 1 },
        { L"<root><a>1</a>", L"root", 1 },
        { L"<root></root><other><x>1</x></other>", L"root", 1 },
        { L"</stray><root></root>", L"", 0 }, // "</" right after "<" reads as a self-closing tag with no name
    };

    for (const auto& c : cases)
    {
        // Labels every failure with the input being read.
        SCOPED_TRACE (juce::String (c.text));
        auto tree = parseWideXml (c.text);

        if (c.expectedRoot == nullptr)
        {
            EXPECT_EQ (tree, nullptr);
            continue;
        }

        ASSERT_NE (tree, nullptr);
        EXPECT_EQ (tree->getName(), c.expectedRoot);
        EXPECT_EQ (tree->getChildren().size(), c.expectedChildren);
    }
}

TEST (WideXmlNodeTest, SelfClosingChildGivesNoTextChild)
{
    auto tree = parseWideXml (L"<outer> <inner /> </outer>");
    ASSERT_NE (tree, nullptr);
    // The whitespace around the self-closing child adds no text node, so outer has exactly one
    // child.
    ASSERT_EQ (tree->getChildren().size(), 1u);
    EXPECT_EQ (tree->getChildren()[0]->getName(), L"inner");
    EXPECT_FALSE (tree->getChildren()[0]->isTextNode());
    EXPECT_TRUE (tree->getChildren()[0]->getChildren().empty());
}

TEST (WideXmlNodeTest, UnescapeXml)
{
    // Named entities are replaced, other entities are dropped entirely, and an & with no closing ;
    // cuts the text there. Replacement is done once, so &amp;lt; gives &lt;.
    const std::pair<std::wstring, std::wstring> cases[] = {
        { L"a &lt; b &gt; c &amp; &quot;d&quot;", L"a < b > c & \"d\"" },
        { L"x&nbsp;y&#65;z", L"xyz" },
        { L"cut &here", L"cut " },
        { L"&amp;lt;", L"&lt;" },
        { L"plain", L"plain" },
    };

    for (auto& [input, expected] : cases)
    {
        // unescapeXml rewrites a null-terminated buffer in place, so it gets a terminated copy of
        // the input.
        std::vector<wchar_t> buffer (input.begin(), input.end());
        buffer.push_back (0);
        unescapeXml (buffer.data());
        EXPECT_EQ (std::wstring (buffer.data()), expected) << juce::String (input.c_str());
    }
}

TEST (WideXmlNodeTest, WriterMatchesTheRecursiveFormatForAnyTree)
{
    // The fixed seed gives the same 300 trees on every run, so a failure names a tree index that
    // can be reproduced.
    std::mt19937 random (20240611);

    for (int i = 0; i < 300; ++i)
    {
        WideXmlNode root (nullptr, false, L"root");
        addRandomChildren (root, random, 0);
        // Start levels 0, 1 and 2 are used in turn, which checks indentation offsets as well as
        // the top-level layout.
        const auto level = (unsigned) (i % 3);

        std::wostringstream expected, written;
        writeRecursively (expected, root, level);
        WideXmlNode::writeTo (written, root, level);

        ASSERT_EQ (written.str(), expected.str()) << "tree " << i << ", level " << level;
    }
}

TEST (WideXmlNodeTest, DeepTreeIsReadWrittenAndFreedWithoutDeepRecursion)
{
    // Deep enough that one stack frame per level would overflow the thread's stack.
    constexpr size_t depth = 5000;
    std::wstring text;

    for (size_t i = 0; i < depth; ++i)
        text += L"<n>";

    text += L"x";

    for (size_t i = 0; i < depth; ++i)
        text += L"</n>";

    size_t depthRead = 0;
    CountingBuffer counts;

    runOnSmallStack ([&]
    {
        auto tree = parseWideXml (text);

        // Follows first children from the root down until it reaches the text x, so depthRead
        // counts the nested <n> elements.
        for (auto* node = tree.get(); node != nullptr && ! node->isTextNode();
             node = node->getChildren().empty() ? nullptr : node->getChildren().front().get())
            ++depthRead;

        std::wostream stream (&counts);
        WideXmlNode::write (stream, *tree);
        // Resetting inside the thread makes the destruction of the 5000 nested nodes run on the
        // small stack too.
        tree.reset();
    });

    EXPECT_EQ (depthRead, depth);

    // Levels 1 to depth - 1 each open and close on their own indented line, except
    // the innermost, which closes after its text; then the final line break.
    const auto indentTabs = (std::streamsize) ((depth - 1) * depth / 2);
    // With depth 5000, indentTabs is 4999 * 5000 / 2 = 12,497,500 for the opening lines. The
    // closing lines, for levels 0 to 4998, use that amount minus 4999, so the total is 24,990,001.
    EXPECT_EQ (counts.tabs, 2 * indentTabs - (std::streamsize) (depth - 1));
    // There are 4999 breaks before opening tags, 4999 before closing tags, and the final one, for
    // 9999 in all.
    EXPECT_EQ (counts.newLines, (std::streamsize) (2 * (depth - 1) + 1));
    // Besides layout, each level writes <n> and </n>, which is 7 characters, plus the single x:
    // 35,001.
    EXPECT_EQ (counts.total, counts.tabs + counts.newLines + (std::streamsize) (depth * 7 + 1));
}

TEST (WideXmlNodeTest, ReadsManySelfClosingSiblings)
{
    // Each sibling once re-copied all the text since its parent opened.
    constexpr size_t count = 100000;
    std::wstring text = L"<root>";

    for (size_t i = 0; i < count; ++i)
        text += L"<a/>";

    text += L"</root>";

    // 100,000 siblings in one parent check that reading stays practical at that width and keeps
    // every child in order.
    auto tree = parseWideXml (text);
    ASSERT_NE (tree, nullptr);
    ASSERT_EQ (tree->getChildren().size(), count);
    EXPECT_EQ (tree->getChildren().back()->getName(), L"a");
    EXPECT_TRUE (tree->getChildren().back()->getChildren().empty());
}

TEST (WideTextTest, SplitJoinTrim)
{
    // Empty fields are kept: an empty input gives one empty field, and a trailing separator gives
    // an empty last field.
    EXPECT_EQ (splitWide (L"", L","), std::vector<std::wstring> { L"" });
    EXPECT_EQ (splitWide (L"a,,b,", L","), (std::vector<std::wstring> { L"a", L"", L"b", L"" }));
    EXPECT_EQ (joinWide ({}, L","), L"");
    EXPECT_EQ (joinWide ({ L"a", L"b" }, L", "), L"a, b");

    std::wstring text = L" \t\r\n x y \v\f";
    // Trimming removes spaces, tabs, CR, LF, vertical tab and form feed from both ends and leaves
    // inner spaces alone.
    trimWide (text);
    EXPECT_EQ (text, L"x y");
}

TEST (WideTextTest, IntListConversions)
{
    EXPECT_EQ (intListToText ({ -3, 12 }), L"-3,12");
    EXPECT_EQ (intListToText ({}), L"");
    EXPECT_EQ (textToIntList (L"1,,2"), (std::vector<int> { 1, 0, 2 }));
    // An empty field becomes 0, and spaces and a + sign are accepted. Anything after the digits is
    // ignored, so 3x gives 3.
    EXPECT_EQ (textToIntList (L" 7, -2 ,3x,+4"), (std::vector<int> { 7, -2, 3, 4 }));
}

TEST (WideTextTest, ParseIntReadsLikeAStream)
{
    // Leading spaces and a sign are read, and reading stops at the first non-digit. No digits
    // gives 0, and out-of-range values clamp to the int limits.
    const std::pair<const char*, int> cases[] = {
        { "42", 42 }, { "  -17abc", -17 }, { "+8", 8 }, { "", 0 }, { "x1", 0 }, { "-", 0 },
        { "99999999999", 2147483647 }, { "-99999999999", -2147483647 - 1 }, { "2147483647", 2147483647 },
    };

    for (auto& [text, expected] : cases)
        EXPECT_EQ (parseInt (text), expected) << text;

    EXPECT_EQ (wideToInt (std::wstring (1, (wchar_t) 0x0135)), 5); // low byte of U+0135 is '5'
}
