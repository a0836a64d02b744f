/*
 * Keeps weak references to the attributes it observes, in the order observe added them, and
 * forwards saving, loading and observer changes to each one still alive; attributes already
 * destroyed are skipped.
 */
#include "Data.h"

// Detaches from each attribute that outlives it, so none keeps a registration for a destroyed
// observer.
Data::~Data()
{
    for (auto& reference : attributes)
        if (auto* attribute = reference.get())
            attribute->removeObserver (this);
}

void Data::saveAll (WideXmlNode& node)
{
    for (auto& reference : attributes)
        if (auto* attribute = reference.get())
            attribute->save (node);
}

void Data::loadAll (const WideXmlNode* node)
{
    for (auto& reference : attributes)
        if (auto* attribute = reference.get())
            attribute->load (node);
}

void Data::saveAllAsLoaded (WideXmlNode& node, const WideXmlNode* source)
{
    for (auto& reference : attributes)
        if (auto* attribute = reference.get())
            attribute->saveAsLoaded (node, source);
}

void Data::addObserverToAll (const juce::WeakReference<AttributeObserver>& observer)
{
    for (auto& reference : attributes)
        if (auto* attribute = reference.get())
            attribute->addObserver (observer);
}

void Data::removeObserverFromAll (const juce::WeakReference<AttributeObserver>& observer)
{
    for (auto& reference : attributes)
        if (auto* attribute = reference.get())
            attribute->removeObserver (observer);
}

// The attribute is held weakly, so its owner may destroy it first without leaving a dangling
// entry.
void Data::observe (Attribute& attribute)
{
    attribute.addObserver (this);
    attributes.emplace_back (&attribute);
}
