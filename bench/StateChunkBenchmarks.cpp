// Cost of loading a state into an in-process processor: the largest chunk that
// setStateInformation accepts against the 188-byte chunk of a new instance, in time
// and in peak heap. Every allocation of this program goes through the counting
// operator new below (the load path allocates only through new: std and juce::String).

#include "core/PalvexAudioProcessor.h"
#include "core/StateChunk.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>
#include <time.h>

namespace heap
{
std::atomic<size_t> current { 0 };
std::atomic<size_t> peak { 0 };

void* allocate (size_t size)
{
    auto* p = std::malloc (size == 0 ? 1 : size);

    if (p == nullptr)
        throw std::bad_alloc();

    const auto now = current.fetch_add (malloc_usable_size (p)) + malloc_usable_size (p);
    auto seen = peak.load();

    while (now > seen && ! peak.compare_exchange_weak (seen, now))
    {
    }

    return p;
}

void release (void* p) noexcept
{
    if (p == nullptr)
        return;

    current.fetch_sub (malloc_usable_size (p));
    std::free (p);
}

/** The heap in use at its highest while the function ran, above what was in use before. */
template <typename Function>
size_t peakDuring (Function&& function)
{
    const auto before = current.load();
    peak.store (before);
    function();
    return peak.load() - before;
}
} // namespace heap

void* operator new (size_t size) { return heap::allocate (size); }
void* operator new[] (size_t size) { return heap::allocate (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    try { return heap::allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    try { return heap::allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { heap::release (p); }
void operator delete[] (void* p) noexcept { heap::release (p); }
void operator delete (void* p, size_t) noexcept { heap::release (p); }
void operator delete[] (void* p, size_t) noexcept { heap::release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { heap::release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { heap::release (p); }

namespace
{
/** A chunk around the text, with its final zero byte. */
std::string makeChunk (const std::string& text)
{
    std::string chunk (8, '\0');
    const auto magic = juce::ByteOrder::swapIfBigEndian (stateChunkMagic);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
    std::memcpy (chunk.data(), &magic, 4);
    std::memcpy (chunk.data() + 4, &length, 4);
    return chunk + text + '\0';
}

const std::string flags = "<DawFollowTransport>1</DawFollowTransport><DawResetOnStop>1</DawResetOnStop>"
                          "<VespinConnected>0</VespinConnected></root>\n";

std::string normalStateChunk();

/** A valid state of exactly maxStateChunkSize bytes whose mapping lists channel after channel
    (two bytes an entry), as many as the processor's own saved form of them still holds within
    maxStateChunkSize: the largest text the reader takes in one element. */
std::string longMappingChunk()
{
    const std::string head = "<root><ChannelMapping>0";
    const std::string tail = "</ChannelMapping>" + flags;
    std::string text = head;
    const auto textSize = (size_t) maxStateChunkSize - 9;
    const auto savedMappingRoom = (size_t) maxStateChunkSize - (normalStateChunk().size() - std::string ("0,1,2,3,4,5").size());

    for (int entry = 1; text.size() + tail.size() + 2 <= textSize && text.size() - head.size() + 3 <= savedMappingRoom; ++entry)
        text += "," + std::to_string (entry % 6);

    text.append (textSize - tail.size() - text.size(), ' ');
    return makeChunk (text + tail);
}

/** A valid state of exactly maxStateChunkSize bytes padded with empty elements (four bytes
    a node): the largest tree the reader builds. */
std::string manyElementsChunk()
{
    const std::string tail = "<ChannelMapping>0,1,2,3,4,5</ChannelMapping>" + flags;
    std::string text = "<root>";
    const auto textSize = (size_t) maxStateChunkSize - 9;

    while (text.size() + tail.size() + 4 <= textSize)
        text += "<p/>";

    text.append (textSize - tail.size() - text.size(), ' ');
    return makeChunk (text + tail);
}

/** The 188-byte state of an instance whose transport following is on. */
std::string normalStateChunk()
{
    PalvexAudioProcessor processor;
    processor.dawFollowTransport.setValue (true);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return { static_cast<const char*> (chunk.getData()), chunk.getSize() };
}

/** The calling thread's CPU time: the ratios hold on a busy machine. */
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec / 1e9;
}

struct Cost
{
    double seconds = 0.0;
    size_t peakHeap = 0;
};

/** Loads the chunk; every chunk here turns transport following on, so it shows whether the load was taken. */
Cost load (PalvexAudioProcessor& processor, const std::string& chunk)
{
    processor.dawFollowTransport.setValue (false);
    Cost cost;
    const auto start = threadCpuSeconds();
    cost.peakHeap = heap::peakDuring ([&] { processor.setStateInformation (chunk.data(), (int) chunk.size()); });
    cost.seconds = threadCpuSeconds() - start;
    return cost;
}

/** The normal state's cost, measured once: its fastest load of many (the one least disturbed by
    other work on the machine; the other loads are compared by their fastest too), and its peak heap. */
const Cost& normalCost()
{
    static const Cost cost = []
    {
        PalvexAudioProcessor processor;
        const auto chunk = normalStateChunk();
        Cost result;
        result.seconds = 1.0;

        for (int i = 0; i < 5000; ++i)
        {
            const auto one = load (processor, chunk);
            result.seconds = std::min (result.seconds, one.seconds);
            result.peakHeap = std::max (result.peakHeap, one.peakHeap);
        }

        return result;
    }();

    return cost;
}

void LoadState (benchmark::State& state, const std::string& (*makeChunkToLoad)())
{
    const auto& chunk = makeChunkToLoad();
    PalvexAudioProcessor processor;
    size_t peakHeap = 0;
    double fastest = 1.0e9;

    for (auto _ : state)
    {
        const auto cost = load (processor, chunk);
        state.SetIterationTime (cost.seconds);
        fastest = std::min (fastest, cost.seconds);
        peakHeap = std::max (peakHeap, cost.peakHeap);
    }

    const auto& normal = normalCost();
    state.counters["chunkBytes"] = (double) chunk.size();
    state.counters["peakHeap"] = benchmark::Counter ((double) peakHeap, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["peakHeapPerChunkByte"] = (double) peakHeap / (double) chunk.size();
    state.counters["peakHeapVsNormal"] = (double) peakHeap / (double) normal.peakHeap;
    // Fastest load against the normal state's fastest.
    state.counters["timeVsNormal"] = fastest / normal.seconds;
    state.counters["accepted"] = processor.dawFollowTransport.getValue() ? 1.0 : 0.0;
}

const std::string& normalChunk()
{
    static const auto chunk = normalStateChunk();
    return chunk;
}

const std::string& largestLongMapping()
{
    static const auto chunk = longMappingChunk();
    return chunk;
}

const std::string& largestManyElements()
{
    static const auto chunk = manyElementsChunk();
    return chunk;
}

const std::string& oneByteTooMany()
{
    static const auto chunk = []
    {
        auto c = largestLongMapping();
        c.insert (c.size() - 1, " ");
        return c;
    }();
    return chunk;
}
} // namespace

// Timed by the loading thread's CPU time (the "Time" column).
BENCHMARK_CAPTURE (LoadState, Normal188Bytes, normalChunk)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (LoadState, LargestAcceptedLongMapping, largestLongMapping)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (LoadState, LargestAcceptedManyElements, largestManyElements)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (LoadState, OneByteOverTheLimit, oneByteTooMany)->UseManualTime()->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
