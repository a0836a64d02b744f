/*
 * An observer told of an attribute's destruction unregisters from it if it still lives.
 */
#include "AttributeObserver.h"
#include "Attribute.h"

void AttributeObserver::attributeGoingAway (const juce::WeakReference<Attribute>& attribute)
{
    if (auto* a = attribute.get())
        a->removeObserver (this);
}

AttributeObserver::~AttributeObserver() = default;
