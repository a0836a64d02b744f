#pragma once

#include "TranslatableComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The translatable part of a component: keeps a tooltip key and sets the
    owner's tooltip to its translation.

    OwnerPointer is a pointer to the class that derives from this template; that
    class must also derive from juce::Component and juce::SettableTooltipClient,
    and passes itself to the constructor. The key starts empty, which gives an
    empty tooltip.

    Threads: message thread only.
*/
template <typename OwnerPointer>
class TranslatableComponent : public TranslatableComponentBase
{
public:
    /** Keeps the owner (not owned); the key starts empty. */
    explicit TranslatableComponent (OwnerPointer ownerToTranslate) : owner (ownerToTranslate) {}

    ~TranslatableComponent() override = default;

    /** Sets the owner's tooltip to the translation of the key. */
    void applyTooltip()
    {
        static_cast<juce::SettableTooltipClient*> (owner)->setTooltip (juce::translate (translationKey));
    }

    /** Applies the tooltip, then lets every translatable child of the owner do the same, in child order. */
    void updateTranslation() override
    {
        applyTooltip();

        auto& ownerComponent = *static_cast<juce::Component*> (owner);

        for (int i = 0; i < ownerComponent.getNumChildComponents(); ++i)
            if (auto* child = dynamic_cast<TranslatableComponentBase*> (ownerComponent.getChildComponent (i)))
                child->updateTranslation();
    }

    /** Keeps the key and applies the tooltip; children are left alone. */
    void setTranslationKey (const juce::String& key) override
    {
        translationKey = key;
        applyTooltip();
    }

    /** The key of the owner's tooltip. */
    const juce::String& getTranslationKey() const noexcept { return translationKey; }

protected:
    OwnerPointer owner;
    juce::String translationKey;

private:
    JUCE_DECLARE_NON_COPYABLE (TranslatableComponent)
};
