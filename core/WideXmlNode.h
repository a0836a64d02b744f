#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

/**
    One node of a small XML tree of wide strings: an element or a text node.

    It knows elements and text only (no attributes, declarations or comments).
    The writer indents with tabs; the reader, parseWideXml(), is tolerant and
    never fails. Used to persist attributes in the state chunk.

    Threads: plain data, no locking.
*/
class WideXmlNode
{
public:
    /** Creates a node without children; it is not attached to the parent. */
    WideXmlNode (WideXmlNode* parent, bool isText, std::wstring name);
    ~WideXmlNode();

    /** The element's name, or a text node's text. */
    std::wstring getName() const { return name; }

    bool isTextNode() const noexcept { return text; }
    WideXmlNode* getParent() const noexcept { return parent; }
    const std::vector<std::unique_ptr<WideXmlNode>>& getChildren() const noexcept { return children; }

    /** Appends a child and takes ownership of it. */
    WideXmlNode* addChild (std::unique_ptr<WideXmlNode> child);

    /** Destroys all children and empties the name. */
    void clear();

    /** Finds an element by a path of names joined by "/", or returns nullptr.
        The search stops at the first text child, and only the first element of
        a matching name is followed. */
    static WideXmlNode* findChildByPath (const WideXmlNode* node, const std::wstring& path);

    /** Writes the node as indented text. */
    static void writeTo (std::wostream& stream, const WideXmlNode& node, unsigned level);
    static void write (std::wostream& stream, const WideXmlNode& node) { writeTo (stream, node, 0); }

private:
    WideXmlNode* parent;
    bool text;
    std::wstring name;
    std::vector<std::unique_ptr<WideXmlNode>> children;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WideXmlNode)
};

/** Adds an element named name holding one text child, and returns the element. */
WideXmlNode* addTextChild (WideXmlNode& node, const std::wstring& name, const std::wstring& text);

/** The text of the element at path when it holds exactly one text child; otherwise defaultText. */
std::wstring getChildText (const WideXmlNode* node, const std::wstring& path, const std::wstring& defaultText);
std::wstring getChildTextOrEmpty (const WideXmlNode* node, const std::wstring& path);

/** The text that WideXmlNode::write produces for the node. */
juce::String xmlToString (const WideXmlNode& node);

/** Reads a tree from text; returns nullptr when the text starts no element. Never fails otherwise. */
std::unique_ptr<WideXmlNode> parseWideXml (std::wstring text);

/** Decodes &lt; &gt; &amp; &quot; in place; any other reference is dropped,
    and an '&' without a following ';' cuts the text there. */
void unescapeXml (wchar_t* buffer);

//==============================================================================
std::wstring joinWide (const std::vector<std::wstring>& items, const std::wstring& separator);
std::vector<std::wstring> splitWide (const std::wstring& text, const std::wstring& separator);
void trimWideEnd (std::wstring& text);
void trimWideStart (std::wstring& text);
void trimWide (std::wstring& text);

std::wstring intListToText (const std::vector<int>& list);
std::vector<int> textToIntList (const std::wstring& text);

/** Narrows each code unit to its low byte and reads an int from the result. */
int wideToInt (const std::wstring& text);

/** Reads a decimal int as a stream would: white space skipped, optional sign,
    digits up to the first other character. Text without a number gives 0;
    a number outside the int range is clamped to it. */
int parseInt (const std::string& text);
