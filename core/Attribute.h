#pragma once

#include "AttributeObserver.h"
#include "WideXmlNode.h"

#include <string>
#include <vector>

class Data;

/**
    A named, persistable setting: identifier (also its element name in the saved
    state), label, current value and committed copy, a read-write lock and a list
    of weakly referenced observers.

    Threads: the observer list is used on the message thread only; the value
    fields are guarded as each derived class describes.
*/
class Attribute
{
public:
    Attribute() = default;

    virtual ~Attribute();

    /** The value as display text. */
    virtual std::wstring toText() = 0;
    /** Adds the value to node as a child element named by the identifier. */
    virtual void save (WideXmlNode& node) = 0;
    /** Reads the value from that child element (node may be null) and commits it. */
    virtual void load (const WideXmlNode* node) = 0;
    /** Adds to node the element that save would add after load (source); changes nothing. */
    virtual void saveAsLoaded (WideXmlNode& node, const WideXmlNode* source) = 0;
    /** Committed copy := current value. */
    virtual void commit() = 0;
    /** Current value := committed copy, with notification. */
    virtual void revert() = 0;

    /** Appends an observer unless it is already there. */
    virtual void addObserver (const juce::WeakReference<AttributeObserver>& observer);
    /** Removes the first entry that refers to the same observer. */
    virtual void removeObserver (const juce::WeakReference<AttributeObserver>& observer);

    /** Stores identifier and label and lets the observer observe this attribute. */
    void initialise (Data* observer, const std::wstring& identifier, const std::wstring& label);

    std::wstring getIdentifier() const { return identifier; }
    std::wstring getLabel() const { return label; }

    /** Tells every live observer, in registration order, about the change. */
    void notifyObservers (AttributeChange& change);
    /** notifyObservers with this attribute as cause. */
    void notify();

    /** The number of entries in the observer list, dead ones included. */
    size_t getNumObserverEntries() const noexcept { return observers.size(); }

protected:
    std::wstring identifier, label;
    juce::ReadWriteLock lock;

private:
    std::vector<juce::WeakReference<AttributeObserver>> observers;

    friend class juce::WeakReference<Attribute>;
    juce::WeakReference<Attribute>::Master masterReference;

    JUCE_DECLARE_NON_COPYABLE (Attribute)
};
