// Feeds a host's stream to the VST3 deliverable's IComponent::setState. The first bytes of an
// input choose how the stream behaves (vst3_host::StreamBehaviour: whether and what size it
// reports, how it splits its reads and how it answers them), the rest is the state: the
// component's own, a 'VstW' or 'CcnK' bank, a .vstpreset file, JUCE's private data.
// The deliverable is loaded through its module and factory, as a host loads it; in the fuzz
// build it carries the fuzzer's coverage counters, so the wrapper's readers are explored.
// Whatever setState answers, the component must save a state that it loads back to the same
// bytes, and a state it refuses must change nothing.
#include "fuzz/FuzzEntryPoint.h"
#include "fuzz/Vst3Host.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
// One component for the whole run, as a host keeps one instance across many state calls.
struct Host
{
    Host() : plugin (LINVERO_FUZZ_MODULE)
    {
        if (plugin.component == nullptr)
            __builtin_trap();

        initialState = plugin.getState();

        if (initialState.empty() || plugin.setState (initialState) != Steinberg::kResultOk || plugin.getState() != initialState)
            __builtin_trap();
    }

    vst3_host::Plugin plugin;
    std::vector<char> initialState;
    const std::thread::id thread = std::this_thread::get_id();
};

Host* host = nullptr;

Host& getHost()
{
    if (host == nullptr)
        host = new Host();

    return *host;
}
} // namespace

// The plug-in's JUCE is shut down on the thread that loaded it, before the module's statics go.
extern "C" void LinveroFuzzerTearDown()
{
    if (host != nullptr && host->thread == std::this_thread::get_id())
    {
        delete host;
        host = nullptr;
    }
}

// Loaded before fuzzing starts, so that libFuzzer counts the module's coverage from the first input.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    getHost();
    std::atexit (LinveroFuzzerTearDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;

    vst3_host::StreamBehaviour behaviour;
    const auto stateStart = behaviour.parse (data, size);

    if (stateStart == 0)
        return 0;

    auto& current = getHost();
    auto& plugin = current.plugin;

    // Each input starts from the new instance's state, so that its result does not depend on the last one.
    if (plugin.setState (current.initialState) != Steinberg::kResultOk)
        __builtin_trap();

    vst3_host::HostStream stream ({ data + stateStart, data + size }, behaviour);
    const auto answer = plugin.component->setState (&stream);
    const auto saved = plugin.getState();

    if (saved.empty())
        __builtin_trap();

    if (answer != Steinberg::kResultOk && saved != current.initialState)
        __builtin_trap();

    if (plugin.setState (saved) != Steinberg::kResultOk || plugin.getState() != saved)
        __builtin_trap();

    return 0;
}
