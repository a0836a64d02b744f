#pragma once

#include "Attribute.h"

/**
    An attribute holding one flag, saved as "1" or "0".

    Threads: getValue takes no lock (one aligned bool, read by the audio
    thread); setValue, save and load take the write lock around the store.
*/
class BoolAttribute : public Attribute
{
public:
    BoolAttribute() = default;

    /** Sets identifier and label, value false, committed. */
    void initialise (Data* observer, const std::wstring& identifier, const std::wstring& label);

    bool getValue() const noexcept { return value.load (std::memory_order_relaxed); }

    /** Changes the value and notifies the observers; does nothing when it is unchanged. */
    void setValue (bool newValue);

    std::wstring toText() override;
    void save (WideXmlNode& node) override;
    void load (const WideXmlNode* node) override;
    void saveAsLoaded (WideXmlNode& node, const WideXmlNode* source) override;
    void commit() override;
    void revert() override;

    bool getCommittedValue() const noexcept { return committedValue; }

private:
    std::atomic<bool> value { false };
    bool committedValue = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoolAttribute)
};
