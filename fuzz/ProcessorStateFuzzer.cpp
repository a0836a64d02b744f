// Feeds arbitrary bytes to the processor as a host's state chunk, then checks that
// the chunk it writes back is accepted and reads back to the same bytes.
#include "fuzz/FuzzEntryPoint.h"
#include "core/PalvexAudioProcessor.h"
#include "core/StateChunk.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && std::memcmp (a.getData(), b.getData(), a.getSize()) == 0;
}

// One processor for the whole run, as a host keeps one instance across many
// state calls. No message loop runs, so its timers never fire.
struct Host
{
    Host()
    {
        processor = std::make_unique<PalvexAudioProcessor>();
        processor->getStateInformation (initialState);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<PalvexAudioProcessor> processor;
    juce::MemoryBlock initialState;
};

// Left alive by libFuzzer, which leaves through exit() from any thread; the standalone
// driver deletes it on the thread that built it (LinveroFuzzerTearDown).
Host* host = nullptr;

Host& getHost()
{
    if (host == nullptr)
        host = new Host();

    return *host;
}
} // namespace

extern "C" void LinveroFuzzerTearDown()
{
    delete host;
    host = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;

    auto& current = getHost();
    auto& processor = *current.processor;

    // A chunk may leave attributes it does not name unchanged: start each input from
    // the new instance's state so that an input's result does not depend on the last one.
    processor.setStateInformation (current.initialState.getData(), (int) current.initialState.getSize());

    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock written;
    processor.getStateInformation (written);

    // The written chunk must pass the reader's checks, not only leave the state alone.
    struct Scratch : public Data {} scratch;
    if (! readStateChunk (scratch, written.getData(), (int) written.getSize()))
        __builtin_trap();

    processor.setStateInformation (current.initialState.getData(), (int) current.initialState.getSize());
    processor.setStateInformation (written.getData(), (int) written.getSize());

    juce::MemoryBlock again;
    processor.getStateInformation (again);

    if (! sameBytes (written, again))
        __builtin_trap();

    return 0;
}
