#pragma once

#include "core/AttributeObserver.h"

/**
    An attribute observer that controls one attribute: besides hearing about
    changes it can accept the edits made so far (commit) or undo them (revert).

    Threads: message thread only.
*/
class AttributeControllerBase : public AttributeObserver
{
public:
    AttributeControllerBase() = default;
    ~AttributeControllerBase() override = default;

    /** Accepts the edits made to the attribute so far. */
    virtual void commit() = 0;

    /** Undoes the edits made since the last commit, telling the attribute's observers. */
    virtual void revert() = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (AttributeControllerBase)
};
