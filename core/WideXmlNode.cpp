/*
 * Holds XML as a tree of WideXmlNode objects, each either an element named by its tag or a text
 * node whose name holds its text, and each owning its children. parseWideXml builds such a tree
 * from a wide string with a character-level state machine, and writeTo turns it back into indented
 * text. Both, like clear, avoid recursing once per nesting level. addTextChild and getChildText
 * store and read an element holding one text node, and the list helpers convert integer lists to
 * comma-separated text and back.
 */
#include "WideXmlNode.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <sstream>

WideXmlNode::WideXmlNode (WideXmlNode* parentNode, bool isText, std::wstring nodeName)
    : parent (parentNode), text (isText), name (std::move (nodeName))
{
}

WideXmlNode::~WideXmlNode()
{
    clear();
}

WideXmlNode* WideXmlNode::addChild (std::unique_ptr<WideXmlNode> child)
{
    children.push_back (std::move (child));
    return children.back().get();
}

void WideXmlNode::clear()
{
    // Deep trees are released child by child so that destruction never recurses deeply.
    while (! children.empty())
    {
        // Each popped child hands its own children to this node's list, so it is destroyed with
        // none and the tree is taken apart from a flat work list.
        auto child = std::move (children.back());
        children.pop_back();

        for (auto& grandChild : child->children)
            children.push_back (std::move (grandChild));

        child->children.clear();
    }

    // For a text node this also empties its text.
    name.clear();
}

WideXmlNode* WideXmlNode::findChildByPath (const WideXmlNode* node, const std::wstring& path)
{
    // The path is split at its first slash: for "a/b/c", "a" is matched here and "b/c" is looked
    // up under it.
    auto slash = path.find (L'/');
    auto first = path.substr (0, slash);
    auto rest = slash == std::wstring::npos ? std::wstring() : path.substr (slash + 1);

    if (node == nullptr || node->children.empty())
        return nullptr;

    for (auto& child : node->children)
    {
        // The search stops at the first text child, so elements listed after one are not reached;
        // only the first child named first is followed, even if a later sibling shares the name.
        if (child->text)
            return nullptr;

        if (child->name == first)
            return rest.empty() ? child.get() : findChildByPath (child.get(), rest);
    }

    return nullptr;
}

static void writeEscaped (std::wostream& stream, const std::wstring& text)
{
    // Text with none of these three characters is written as it stands; quotes are never escaped.
    if (text.find_first_of (L"<>&") == std::wstring::npos)
    {
        stream << text;
        return;
    }

    for (auto c : text)
    {
        switch (c)
        {
            case L'&': stream << L"&amp;"; break;
            case L'<': stream << L"&lt;"; break;
            case L'>': stream << L"&gt;"; break;
            default:   stream << c; break;
        }
    }
}

static void writeIndent (std::wostream& stream, unsigned level)
{
    // Any depth is written in runs of at most 64 tabs from one shared string, for example 70 as 64
    // then 6, after the line break.
    static const std::wstring tabs (64, L'\t');
    stream << L'\n';

    for (auto remaining = (size_t) level; remaining > 0;)
    {
        const auto count = std::min (remaining, tabs.size());
        stream.write (tabs.data(), (std::streamsize) count);
        remaining -= count;
    }
}

void WideXmlNode::writeTo (std::wostream& stream, const WideXmlNode& node, unsigned level)
{
    // Iterative, so that a deep tree cannot exhaust the stack.
    struct OpenElement
    {
        const WideXmlNode* node;
        unsigned level;
        size_t nextChild;
    };

    std::vector<OpenElement> open;

    // Text nodes are written inline, escaped and unindented. Elements below level 0 start on a new
    // indented line and stay in open until their children are written.
    auto start = [&] (const WideXmlNode& n, unsigned nodeLevel)
    {
        if (n.text)
        {
            writeEscaped (stream, n.name);
            return;
        }

        if (nodeLevel > 0)
            writeIndent (stream, nodeLevel);

        stream << L'<' << n.name << L'>';
        open.push_back ({ &n, nodeLevel, 0 });
    };

    start (node, level);

    while (! open.empty())
    {
        // The reference is used before start pushes, which may move the vector's storage; each
        // pass fetches back() afresh.
        auto& element = open.back();

        if (element.nextChild < element.node->children.size())
        {
            const auto& child = *element.node->children[element.nextChild++];
            start (child, element.level + 1);
            continue;
        }

        const auto* closed = element.node;
        const auto closedLevel = element.level;
        open.pop_back();

        // A closing tag gets its own line only after an element child: root holding element a with
        // text x writes "<root>", newline, tab, "<a>x</a>", newline, "</root>", newline.
        if (! closed->children.empty() && ! closed->children.back()->text)
            writeIndent (stream, closedLevel);

        stream << L"</" << closed->name << L'>';

        if (closedLevel == 0)
            stream << L'\n';
    }
}

WideXmlNode* addTextChild (WideXmlNode& node, const std::wstring& name, const std::wstring& text)
{
    // This is the shape getChildText reads back: an element whose only child is a text node.
    auto* element = node.addChild (std::make_unique<WideXmlNode> (&node, false, name));
    element->addChild (std::make_unique<WideXmlNode> (element, true, text));
    return element;
}

std::wstring getChildText (const WideXmlNode* node, const std::wstring& path, const std::wstring& defaultText)
{
    if (node == nullptr)
        return defaultText;

    auto* element = WideXmlNode::findChildByPath (node, path);

    // Anything but exactly one text child, such as child elements or no children, gives
    // defaultText.
    if (element == nullptr || element->getChildren().size() != 1 || ! element->getChildren().front()->isTextNode())
        return defaultText;

    return element->getChildren().front()->getName();
}

std::wstring getChildTextOrEmpty (const WideXmlNode* node, const std::wstring& path)
{
    return getChildText (node, path, {});
}

juce::String xmlToString (const WideXmlNode& node)
{
    std::wostringstream stream;
    WideXmlNode::write (stream, node);
    return juce::String (stream.str().c_str());
}

void unescapeXml (wchar_t* buffer)
{
    auto* out = buffer;

    // Decodes in place: out never runs ahead of in, because each entity is longer than the
    // character it yields.
    for (auto* in = buffer; *in != 0;)
    {
        if (*in != L'&')
        {
            *out++ = *in++;
            continue;
        }

        auto* end = in + 1;

        while (*end != 0 && *end != L';')
            ++end;

        // An "&" with no later ";" ends the text at that point.
        if (*end == 0)
            break;

        const std::wstring entity (in + 1, end);

        // Only these four names produce a character; any other reference between "&" and ";"
        // yields nothing.
        if (entity == L"lt")        *out++ = L'<';
        else if (entity == L"gt")   *out++ = L'>';
        else if (entity == L"amp")  *out++ = L'&';
        else if (entity == L"quot") *out++ = L'"';

        in = end + 1;
    }

    *out = 0;
}

std::unique_ptr<WideXmlNode> parseWideXml (std::wstring text)
{
    std::unique_ptr<WideXmlNode> root;
    std::unique_ptr<WideXmlNode> orphan; // elements read after the root was closed
    WideXmlNode* current = nullptr;
    bool pendingText = false;
    size_t nameStart = 0, textStart = 0;
    std::wstring lastText;
    // States: 0 outside any tag until a "<", 1 in a start tag's name, 2 in element content, 3 just
    // after a "<" in content, 4 in an end tag.
    int state = 0;

    auto placeElement = [&] (std::wstring name) -> WideXmlNode*
    {
        if (current != nullptr)
            return current->addChild (std::make_unique<WideXmlNode> (current, false, std::move (name)));

        if (root == nullptr)
        {
            root = std::make_unique<WideXmlNode> (nullptr, false, std::move (name));
            return root.get();
        }

        // An element that follows the closed root is built under orphan and released when parsing
        // ends, so the returned tree holds only the root.
        orphan = std::make_unique<WideXmlNode> (nullptr, false, std::move (name));
        return orphan.get();
    };

    const auto length = text.size();

    for (size_t k = 0; k < length; ++k)
    {
        const auto c = text[k];

        switch (state)
        {
            case 0:
                if (c == L'<')
                {
                    nameStart = k + 1;
                    state = 1;
                }
                break;

            case 1:
                if (c == L'/')
                {
                    // A "/" before ">" makes a self-closing element: it is added under current,
                    // which stays the parent, and its name is trimmed.
                    auto name = text.substr (nameStart, k - nameStart);
                    trimWide (name);
                    placeElement (std::move (name));
                    pendingText = false;
                    state = 2;
                }
                else if (c == L'>')
                {
                    // For "<a>x</a>", everything between "<" and ">" becomes the untrimmed name a,
                    // and its text starts right after ">".
                    current = placeElement (text.substr (nameStart, k - nameStart));
                    textStart = k + 1;
                    pendingText = true;
                    state = 2;
                }
                else if (c == L'?')
                {
                    state = 0;
                }
                break;

            case 2:
                if (c == L'<')
                {
                    // Only an element without child elements keeps its text; after a
                    // child textStart is stale, and copying from it for every sibling
                    // would take time quadratic in their number.
                    if (pendingText)
                        lastText.assign (text, textStart, k - textStart);

                    nameStart = k + 1;
                    state = 3;
                }
                break;

            case 3:
                // This character is consumed here: "/" starts an end tag, and anything else counts
                // as the first character of a start tag's name, whose nameStart is already set.
                state = (c == L'/') ? 4 : 1;
                break;

            case 4:
                if (c == L'>')
                {
                    // An end tag with no open element ends parsing with the tree read so far.
                    if (current == nullptr)
                        return root;

                    if (pendingText)
                    {
                        // Decoded in place and handed over: a long text is never copied again.
                        unescapeXml (lastText.data());
                        // unescapeXml may shorten the text and writes a terminator, so the length
                        // is taken from that terminator; "x&amp;y" becomes "x&y".
                        lastText.resize (std::wcslen (lastText.c_str()));
                        current->addChild (std::make_unique<WideXmlNode> (current, true, std::move (lastText)));
                        lastText.clear();
                    }

                    // The end tag's name is not checked: any end tag closes current, and closing
                    // the root makes current null.
                    current = current->getParent();
                    pendingText = false;
                    textStart = k + 1;
                    state = 2;
                }
                break;

            default:
                break;
        }
    }

    return root;
}

//==============================================================================
std::wstring joinWide (const std::vector<std::wstring>& items, const std::wstring& separator)
{
    std::wstring result;

    for (size_t i = 0; i < items.size(); ++i)
    {
        if (i > 0)
            result += separator;

        result += items[i];
    }

    return result;
}

std::vector<std::wstring> splitWide (const std::wstring& text, const std::wstring& separator)
{
    std::vector<std::wstring> parts;

    // An empty separator returns the text as one part; otherwise "a,,b" gives "a", "" and "b", and
    // "" gives one empty part.
    if (separator.empty())
        return { text };

    size_t start = 0;

    for (;;)
    {
        auto found = text.find (separator, start);

        if (found == std::wstring::npos)
        {
            parts.push_back (text.substr (start));
            return parts;
        }

        parts.push_back (text.substr (start, found - start));
        start = found + separator.size();
    }
}

static bool isWideSpace (wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

void trimWideEnd (std::wstring& text)
{
    auto end = text.size();

    while (end > 0 && isWideSpace (text[end - 1]))
        --end;

    text.erase (end);
}

void trimWideStart (std::wstring& text)
{
    size_t start = 0;

    while (start < text.size() && isWideSpace (text[start]))
        ++start;

    text.erase (0, start);
}

void trimWide (std::wstring& text)
{
    trimWideEnd (text);
    trimWideStart (text);
}

std::wstring intListToText (const std::vector<int>& list)
{
    std::vector<std::wstring> parts;
    parts.reserve (list.size());

    for (auto value : list)
        parts.push_back (std::to_wstring (value));

    return joinWide (parts, L",");
}

std::vector<int> textToIntList (const std::wstring& text)
{
    // Part by part, as splitWide would cut them: a long list is never held as one string an entry.
    std::vector<int> list;
    // One entry per comma plus one; "1,,3" gives 1, 0 and 3, since an empty part parses as 0.
    list.reserve ((size_t) std::count (text.begin(), text.end(), L',') + 1);

    for (size_t start = 0;;)
    {
        const auto found = text.find (L',', start);
        list.push_back (wideToInt (text.substr (start, found == std::wstring::npos ? std::wstring::npos : found - start)));

        if (found == std::wstring::npos)
            return list;

        start = found + 1;
    }
}

int wideToInt (const std::wstring& text)
{
    std::string narrow;
    narrow.reserve (text.size());

    // Each character keeps only its low 8 bits so that parseInt's ASCII tests can run on it.
    for (auto c : text)
        narrow.push_back ((char) (unsigned char) ((unsigned) c & 0xffu));

    return parseInt (narrow);
}

int parseInt (const std::string& text)
{
    size_t i = 0;

    // Leading blanks and one sign are skipped, then digits are read up to the first other
    // character, so "12ab" gives 12 and text with no digits gives 0.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;

    bool negative = false;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    long long value = 0;

    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');

        // Holding the magnitude at INT_MAX + 1 prevents overflow and lets "-2147483648" reach
        // INT_MIN; any larger magnitude clamps, so "99999999999" gives INT_MAX.
        if (value > (long long) INT_MAX + 1)
            value = (long long) INT_MAX + 1;
    }

    if (negative)
        value = -value;

    return (int) juce::jlimit ((long long) INT_MIN, (long long) INT_MAX, value);
}
