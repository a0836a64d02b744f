#pragma once

#include <juce_core/juce_core.h>

/**
    A component that keeps the keys of its interface texts and can apply their
    translations again, to itself and to its translatable children.

    Threads: message thread only.
*/
class TranslatableComponentBase
{
public:
    /** Applies the translations of the kept keys again, here and in translatable children. */
    virtual void updateTranslation() = 0;

    /** Gives the component a new key and applies its translation. */
    virtual void setTranslationKey (const juce::String& key) = 0;

    virtual ~TranslatableComponentBase() = default;
};
