/*
 * Holds a list of ints in the object itself, which derives from std::vector<int>, plus a committed
 * copy that revert restores. The list is saved as one text child, and toText gives empty text.
 */
#include "IntListAttribute.h"

void IntListAttribute::initialise (Data* observer, const std::wstring& newIdentifier, const std::wstring& newLabel)
{
    Attribute::initialise (observer, newIdentifier, newLabel);
    commit();
}

void IntListAttribute::setValues (const std::vector<int>& values)
{
    const juce::ScopedWriteLock sl (lock);
    std::vector<int>::operator= (values);
}

std::wstring IntListAttribute::toText()
{
    return {};
}

void IntListAttribute::save (WideXmlNode& node)
{
    const juce::ScopedWriteLock sl (lock);
    addTextChild (node, identifier, intListToText (*this));
}

void IntListAttribute::load (const WideXmlNode* node)
{
    const juce::ScopedWriteLock sl (lock);
    const auto text = getChildTextOrEmpty (node, identifier);

    // A missing or empty child keeps the current list, which is then committed as the loaded
    // state.
    if (! text.empty())
        std::vector<int>::operator= (textToIntList (text));

    commit();
}

void IntListAttribute::saveAsLoaded (WideXmlNode& node, const WideXmlNode* source)
{
    // Matches load: source text is normalised by parsing and re-formatting; otherwise the current
    // list is written.
    const auto text = getChildTextOrEmpty (source, identifier);

    if (! text.empty())
    {
        addTextChild (node, identifier, intListToText (textToIntList (text)));
        return;
    }

    const juce::ScopedReadLock sl (lock);
    addTextChild (node, identifier, intListToText (*this));
}

void IntListAttribute::commit()
{
    committed = *this;
}

// Notifies observers even when the list already equals the committed one.
void IntListAttribute::revert()
{
    setValues (committed);
    notify();
}
