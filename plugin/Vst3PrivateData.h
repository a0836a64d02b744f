#pragma once

#include <cstddef>

/**
    A check of the private data that JUCE's VST3 wrapper keeps at the end of the
    plug-in's state (the bypass flag, as a ValueTree stream), made before the
    wrapper reads the host's bytes with ValueTree::readFromData, which trusts
    every count in them.

    Plain C++ without JUCE headers: it is compiled into the guarded copy of the
    wrapper ahead of the wrapper's own includes.

    Threads: any.
*/
namespace vst3_private_data
{
/** True when the bytes read as the wrapper writes them: a type name, properties that each hold a
    single value lying within the data, and no children; so reading them cannot recurse or allocate
    without bound. */
bool isPlainValueTree (const void* data, size_t numBytes) noexcept;
} // namespace vst3_private_data
