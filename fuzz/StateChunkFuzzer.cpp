// Feeds arbitrary bytes to the state-chunk reader and writes the result back.
#include "fuzz/FuzzEntryPoint.h"
#include "core/BoolAttribute.h"
#include "core/Data.h"
#include "core/IntListAttribute.h"
#include "core/StateChunk.h"

#include <cstddef>
#include <cstdint>

namespace
{
// A Data carrying the four attributes that a state chunk can fill; each read uses a new instance,
// so one input's result never carries into the next.
struct FuzzData : public Data
{
    FuzzData()
    {
        mapping.initialise (this, L"ChannelMapping", L"Input Routing");
        // Starts the mapping at six entries, 0 to 5, so an input that does not set it still writes
        // a non-empty list.
        mapping.setValues ({ 0, 1, 2, 3, 4, 5 });
        follow.initialise (this, L"DawFollowTransport", L"");
        reset.initialise (this, L"DawResetOnStop", L"");
        connected.initialise (this, L"VespinConnected", L"");
    }

    IntListAttribute mapping;
    BoolAttribute follow, reset, connected;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // One byte over the limit still reaches the reader, which refuses it.
    if (size > (size_t) maxStateChunkSize + 1)
        return 0;

    FuzzData fuzzData;
    // The answer is ignored: even after a refused input, fuzzData must write a chunk that reads
    // back.
    readStateChunk (fuzzData, data, (int) size);

    juce::MemoryBlock written;
    writeStateChunk (fuzzData, written);

    // A fresh instance, so what it holds after the read comes only from the written chunk.
    FuzzData again;
    if (! readStateChunk (again, written.getData(), (int) written.getSize()))
        __builtin_trap();

    // The mapping's entries and the connected flag must come back equal after the round trip.
    if (static_cast<std::vector<int>&> (again.mapping) != static_cast<std::vector<int>&> (fuzzData.mapping)
        || again.connected.getValue() != fuzzData.connected.getValue())
        __builtin_trap();

    return 0;
}
