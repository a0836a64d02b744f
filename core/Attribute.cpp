/*
 * Keeps each attribute's list of weakly referenced observers. Additions skip duplicates,
 * notifications go through a copy of the list, and the destructor tells every live observer that
 * the attribute is going away before its weak references are cleared.
 */
#include "Attribute.h"
#include "Data.h"

#include <algorithm>

Attribute::~Attribute()
{
    // Made before masterReference is cleared, so observers can still reach this attribute through
    // it, for example to remove themselves.
    const juce::WeakReference<Attribute> self (this);
    std::vector<AttributeObserver*> told;

    // Observers may remove themselves while being told, so the walk restarts
    // after every change of the list; each observer is told once.
    for (size_t i = 0; i < observers.size();)
    {
        auto* observer = observers[i].get();

        if (observer == nullptr)
        {
            observers.erase (observers.begin() + (std::ptrdiff_t) i);
            i = 0;
            continue;
        }

        if (std::find (told.begin(), told.end(), observer) != told.end())
        {
            ++i;
            continue;
        }

        told.push_back (observer);
        const auto sizeBefore = observers.size();
        observer->attributeGoingAway (self);
        i = observers.size() != sizeBefore ? 0 : i + 1;
    }

    // Cleared only after the walk, so weak references held elsewhere become null from here on.
    masterReference.clear();
}

void Attribute::initialise (Data* observer, const std::wstring& newIdentifier, const std::wstring& newLabel)
{
    {
        const juce::ScopedReadLock sl (lock);
        identifier = newIdentifier;
        label = newLabel;
    }

    if (observer != nullptr)
        observer->observe (*this);
}

static bool sameObserver (const juce::WeakReference<AttributeObserver>& a, const juce::WeakReference<AttributeObserver>& b)
{
    // Compares what the references point to, so two dead references count as the same observer.
    return a.get() == b.get();
}

void Attribute::addObserver (const juce::WeakReference<AttributeObserver>& observer)
{
    for (auto& existing : observers)
        if (sameObserver (existing, observer))
            return;

    observers.push_back (observer);
}

void Attribute::removeObserver (const juce::WeakReference<AttributeObserver>& observer)
{
    for (auto it = observers.begin(); it != observers.end(); ++it)
    {
        if (sameObserver (*it, observer))
        {
            observers.erase (it);
            return;
        }
    }
}

void Attribute::notifyObservers (AttributeChange& change)
{
    change.attribute = this;
    // A copy, so observers may add or remove entries while being told; dead entries are skipped,
    // not erased.
    const auto snapshot = observers;

    for (auto& reference : snapshot)
        if (auto* observer = reference.get())
            observer->attributeChanged (change);
}

void Attribute::notify()
{
    AttributeChange change { this, this };
    notifyObservers (change);
}
