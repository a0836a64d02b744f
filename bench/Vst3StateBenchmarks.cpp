// Cost of a state handed to the VST3 deliverable's IComponent::setState, as a host
// hands it over (a sized stream): the component's own state against a preset file
// whose chunk list names one 64 KiB chunk 10 000 times. The deliverable is loaded
// with dlopen and its factory, as a host does.

#include "Vst3Module.h"

#include <benchmark/benchmark.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsthostapplication.h>


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <time.h>
#include <vector>

using namespace Steinberg;

namespace
{
/** A host's stream over bytes it holds, with the size it can tell. */
class SizedStream : public IBStream,
                    public ISizeableStream
{
public:
    explicit SizedStream (std::vector<char> content) : bytes (std::move (content)) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = (int32) std::min<int64> (numBytes, (int64) bytes.size() - position);

        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) n);

        position += std::max (n, 0);

        if (numBytesRead != nullptr)
            *numBytesRead = std::max (n, 0);

        return kResultTrue;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (position + numBytes > (int64) bytes.size())
            bytes.resize ((size_t) (position + numBytes));

        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultTrue;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.size();
        position = std::max<int64> (0, base + pos);

        if (result != nullptr)
            *result = position;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;

        return kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) bytes.size();
        return kResultTrue;
    }

    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        bytes.resize ((size_t) size);
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (raw_vst3::sameIid (iid, FUnknown::iid) || raw_vst3::sameIid (iid, IBStream::iid))
        {
            *obj = static_cast<IBStream*> (this);
            return kResultOk;
        }

        if (raw_vst3::sameIid (iid, ISizeableStream::iid))
        {
            *obj = static_cast<ISizeableStream*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Lives on the benchmark's stack, longer than any use the plug-in makes of it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    const std::vector<char>& getBytes() const noexcept { return bytes; }

private:
    std::vector<char> bytes;
    int64 position = 0;
};

/** The VST3 bundle's module and one initialised component of it. */
class Vst3Component
{
public:
    Vst3Component()
    {
        if (! module.findComponentClass (classId))
            return;

        if (module.factory->createInstance (classId, Vst::IComponent::iid, (void**) &component) == kResultOk
            && component->initialize (&host) != kResultOk)
        {
            component->release();
            component = nullptr;
        }
    }

    ~Vst3Component()
    {
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    Vst::IComponent* component = nullptr;
    TUID classId {};

private:
    raw_vst3::Vst3Module module;
    raw_vst3::TestHostApplication host;
};

Vst3Component* plugin = nullptr;

void appendBigEndian (std::vector<char>& out, uint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((char) ((value >> shift) & 0xff));
}

void appendLittleEndian (std::vector<char>& out, uint64 value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.push_back ((char) ((value >> (8 * i)) & 0xff));
}

void appendText (std::vector<char>& out, const char* text)
{
    out.insert (out.end(), text, text + std::strlen (text));
}

/** A valid processor chunk of the given size whose mapping lists channel after channel. */
std::vector<char> processorChunk (size_t chunkSize)
{
    std::string text = "<root><ChannelMapping>0";
    const std::string tail = "</ChannelMapping><DawFollowTransport>1</DawFollowTransport>"
                             "<DawResetOnStop>1</DawResetOnStop><VespinConnected>0</VespinConnected></root>\n";

    for (int entry = 1; text.size() + tail.size() + 2 + 9 <= chunkSize; ++entry)
        text += "," + std::to_string (entry % 6);

    text.append (chunkSize - 9 - tail.size() - text.size(), ' ');
    text += tail;

    std::vector<char> chunk;
    appendLittleEndian (chunk, 0x02CEDEF5, 4);
    appendLittleEndian (chunk, text.size(), 4);
    chunk.insert (chunk.end(), text.begin(), text.end());
    chunk.push_back (0);
    return chunk;
}

/** A processor chunk behind the 'VstW' header and the VST2 bank record, as the wrapper writes it. */
std::vector<char> vstwWrapped (const std::vector<char>& chunk)
{
    std::vector<char> out;
    appendText (out, "VstW");
    appendBigEndian (out, 8);
    appendBigEndian (out, 1);
    appendBigEndian (out, 0);
    appendText (out, "CcnK");
    appendBigEndian (out, (uint32) (160 - 8 + chunk.size()));
    appendText (out, "FBCh");
    appendBigEndian (out, 2);
    appendBigEndian (out, ('L' << 24) | ('n' << 16) | ('v' << 8) | 'r');
    appendBigEndian (out, 0x10600);
    appendBigEndian (out, 0);
    out.insert (out.end(), 128, 0);
    appendBigEndian (out, (uint32) chunk.size());
    out.insert (out.end(), chunk.begin(), chunk.end());
    return out;
}

constexpr size_t wrappedChunkSize = 64 * 1024;

/** A VST3 preset file whose chunk list holds numEntries "Comp" entries, all naming one 64 KiB wrapped chunk. */
std::vector<char> presetFile (const TUID classId, int numEntries)
{
    std::vector<char> out;
    appendText (out, "VST3");
    appendLittleEndian (out, 1, 4);

    char hex[33] {};

    for (int i = 0; i < 16; ++i)
        std::snprintf (hex + 2 * i, 3, "%02X", (unsigned) (unsigned char) classId[i]);

    out.insert (out.end(), hex, hex + 32);

    const auto chunk = vstwWrapped (processorChunk (wrappedChunkSize - 16 - 160));
    const uint64 chunkOffset = 48;
    appendLittleEndian (out, chunkOffset + chunk.size(), 8);
    out.insert (out.end(), chunk.begin(), chunk.end());

    appendText (out, "List");
    appendLittleEndian (out, (uint64) numEntries, 4);

    for (int i = 0; i < numEntries; ++i)
    {
        appendText (out, "Comp");
        appendLittleEndian (out, chunkOffset, 8);
        appendLittleEndian (out, chunk.size(), 8);
    }

    return out;
}

/** The component's own state: what a host saves in a project. */
std::vector<char> componentState()
{
    SizedStream stream ({});

    if (plugin->component->getState (&stream) != kResultOk)
        return {};

    return stream.getBytes();
}

/** The calling thread's CPU time (setState does all its work on it): the ratios hold on a busy machine. */
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec / 1e9;
}

/** CPU seconds for one setState of the bytes, or -1 when it fails. */
double setState (const std::vector<char>& bytes)
{
    SizedStream stream (bytes);
    const auto start = threadCpuSeconds();
    const auto result = plugin->component->setState (&stream);
    const auto seconds = threadCpuSeconds() - start;
    return result == kResultOk ? seconds : -1.0;
}

/** The component's own state, its fastest load of many (the one least disturbed by other work;
    the other states are compared by their fastest too). */
double normalStateSeconds()
{
    static const auto seconds = []
    {
        const auto state = componentState();
        double fastest = 1.0;

        for (int i = 0; i < 5000; ++i)
            fastest = std::min (fastest, setState (state));

        return fastest;
    }();

    return seconds;
}

void Vst3SetState (benchmark::State& state, const char* kind)
{
    if (plugin == nullptr || plugin->component == nullptr)
    {
        state.SkipWithError ("the VST3 deliverable did not load");
        return;
    }

    const auto bytes = std::strcmp (kind, "normal") == 0 ? componentState()
                     : presetFile (plugin->classId, std::strcmp (kind, "amplified") == 0 ? 10000 : 1);
    double fastest = 1.0e9;

    for (auto _ : state)
    {
        const auto seconds = setState (bytes);

        if (seconds < 0.0)
        {
            state.SkipWithError ("setState failed");
            break;
        }

        state.SetIterationTime (seconds);
        fastest = std::min (fastest, seconds);
    }

    state.counters["stateBytes"] = (double) bytes.size();
    state.counters["timeVsNormal"] = fastest / normalStateSeconds();
}
} // namespace

// Timed by the calling thread's CPU time (the "Time" column).
BENCHMARK_CAPTURE (Vst3SetState, ComponentState, "normal")->UseManualTime()->Unit (benchmark::kMicrosecond);
// One "Comp" entry: the cost of the 64 KiB chunk itself.
BENCHMARK_CAPTURE (Vst3SetState, PresetOneEntry, "single")->UseManualTime()->Unit (benchmark::kMillisecond);
// Slow while the wrapper loads every entry: one iteration.
BENCHMARK_CAPTURE (Vst3SetState, AmplifiedPreset10000Entries, "amplified")->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        Vst3Component component;
        plugin = &component;
        benchmark::RunSpecifiedBenchmarks();
        plugin = nullptr;
    }

    benchmark::Shutdown();
    return 0;
}
