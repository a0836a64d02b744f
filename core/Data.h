#pragma once

#include "Attribute.h"

/**
    An observer that keeps the list of attributes it observes, in observe order,
    and saves or loads them all together.

    Threads: as its attributes.
*/
class Data : public AttributeObserver
{
public:
    Data() = default;

    void attributeChanged (const AttributeChange&) override {}

    ~Data() override;

    /** Saves every attribute into node, in observe order. */
    virtual void saveAll (WideXmlNode& node);
    /** Loads every attribute from node (which may be null), in observe order. */
    virtual void loadAll (const WideXmlNode* node);
    /** Saves into node what saveAll would save after loadAll (source), changing nothing. */
    virtual void saveAllAsLoaded (WideXmlNode& node, const WideXmlNode* source);

    virtual void addObserverToAll (const juce::WeakReference<AttributeObserver>& observer);
    virtual void removeObserverFromAll (const juce::WeakReference<AttributeObserver>& observer);

    virtual Data& getData() { return *this; }

    /** Observes the attribute and appends it to the list. */
    void observe (Attribute& attribute);

    size_t getNumAttributes() const noexcept { return attributes.size(); }

private:
    std::vector<juce::WeakReference<Attribute>> attributes;

    JUCE_DECLARE_NON_COPYABLE (Data)
};
