/*
 * Holds one flag in an atomic, plus a committed copy that revert restores. Changes go through
 * setValue, which notifies observers only when the flag differs, while load reads the child text
 * and then commits, so a later revert returns to the loaded flag.
 */
#include "BoolAttribute.h"

void BoolAttribute::initialise (Data* observer, const std::wstring& newIdentifier, const std::wstring& newLabel)
{
    const juce::ScopedWriteLock sl (lock);
    Attribute::initialise (observer, newIdentifier, newLabel);
    value = false;
    commit();
}

void BoolAttribute::setValue (bool newValue)
{
    // Returning early means setting the same flag twice notifies observers once.
    if (newValue == getValue())
        return;

    {
        const juce::ScopedWriteLock sl (lock);
        value = newValue;
    }

    notify();
}

std::wstring BoolAttribute::toText()
{
    const juce::ScopedReadLock sl (lock);
    return getValue() ? L"on" : L"off";
}

void BoolAttribute::save (WideXmlNode& node)
{
    const juce::ScopedWriteLock sl (lock);
    addTextChild (node, identifier, getValue() ? L"1" : L"0");
}

void BoolAttribute::load (const WideXmlNode* node)
{
    const juce::ScopedWriteLock sl (lock);
    // A missing child falls back to the current flag's own text, so the flag stays as it was; any
    // text other than "1" reads as false.
    const auto text = getChildText (node, identifier, getValue() ? L"1" : L"0");
    value = (text == L"1");
    committedValue = getValue();
}

void BoolAttribute::saveAsLoaded (WideXmlNode& node, const WideXmlNode* source)
{
    const juce::ScopedReadLock sl (lock);
    const auto text = getChildText (source, identifier, getValue() ? L"1" : L"0");
    addTextChild (node, identifier, text == L"1" ? L"1" : L"0");
}

void BoolAttribute::commit()
{
    committedValue = getValue();
}

void BoolAttribute::revert()
{
    // Going through setValue notifies observers of the restored flag.
    if (committedValue != getValue())
        setValue (committedValue);
}
