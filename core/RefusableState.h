#pragma once

/**
    A processor that tells whether it took a state. JUCE's setStateInformation returns
    nothing; the guarded VST3 wrapper loads states through loadState instead, so that it can
    answer a host whose state was refused with kResultFalse.

    Plain C++ without JUCE headers: the guarded copy of the VST3 wrapper includes it ahead of
    its own includes.

    Threads: as setStateInformation.
*/
class RefusableState
{
public:
    virtual ~RefusableState() = default;

    /** Loads the state as setStateInformation does; false when the state is refused, which
        leaves everything as it was. */
    virtual bool loadState (const void* data, int sizeInBytes) = 0;
};
