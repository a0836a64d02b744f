#pragma once

#include "Attribute.h"

/**
    An attribute holding a list of ints, saved as decimal numbers joined by ",".

    The vector base is the current list: owners index it and edit entries in
    place (one aligned int each). Replacing the whole list (load, setValues,
    revert) happens only under the write lock, so a reader that holds the read
    lock never sees the storage being replaced.

    Threads: message thread for edits and notifications; load from the host's
    thread that restores a state.
*/
class IntListAttribute : public Attribute,
                         public std::vector<int>
{
public:
    IntListAttribute() = default;

    /** Sets identifier and label and commits the (still empty) list. */
    void initialise (Data* observer, const std::wstring& identifier, const std::wstring& label);

    /** Replaces the current list; no notification. */
    void setValues (const std::vector<int>& values);

    std::wstring toText() override;
    void save (WideXmlNode& node) override;
    void load (const WideXmlNode* node) override;
    void saveAsLoaded (WideXmlNode& node, const WideXmlNode* source) override;
    void commit() override;
    void revert() override;

    const std::vector<int>& getCommittedValues() const noexcept { return committed; }

    /** The lock that guards replacing the list. */
    juce::ReadWriteLock& getLock() noexcept { return lock; }

private:
    std::vector<int> committed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntListAttribute)
};
