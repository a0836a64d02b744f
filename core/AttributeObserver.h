#pragma once

#include <juce_core/juce_core.h>

class Attribute;

/** What an observer is told about a change: where it began and which attribute tells. */
struct AttributeChange
{
    Attribute* cause = nullptr;
    Attribute* attribute = nullptr;
};

/**
    Something that wants to hear when an attribute changes or goes away.

    Attributes hold observers by weak reference, so either side may be destroyed
    first. An observer keeps no list of what it observes.

    Threads: the message thread in this plug-in.
*/
class AttributeObserver
{
public:
    AttributeObserver() = default;

    /** Called after an attribute's value changed. */
    virtual void attributeChanged (const AttributeChange& change) = 0;

    /** Called by an attribute that is being destroyed; removes this observer from it. */
    virtual void attributeGoingAway (const juce::WeakReference<Attribute>& attribute);

    virtual ~AttributeObserver();

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AttributeObserver)
    JUCE_DECLARE_NON_COPYABLE (AttributeObserver)
};
