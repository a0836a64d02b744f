// Speed of the device link's audio path, its forced probe and the processor's life cycle,
// each beside a baseline in the same binary so that the ratio holds on a noisy machine.

#include "core/AudioDeviceHandler.h"
#include "core/PalvexAudioProcessor.h"
#include "platform/simulation/SimulatedDevicePlatform.h"
#include "support/OutputOnlyDevice.h"
#include "support/TestHelpers.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace
{
// Every benchmark here uses these two sizes, so one block is 6 x 512 floats, or 12288 bytes, and
// that is the figure each SetBytesProcessed reports per iteration.
constexpr int numChannels = 6;
constexpr int blockSize = 512;
const juce::String driver = "Norlix Dovra Vespin ASIO Driver";

auto& simulation() { return platform::SimulatedDevicePlatform::getInstance(); }

// Each sample is sin(0.01 * (i + c)), so channel c is channel 0 shifted by c samples; the FIFO and
// copy benchmarks move non-zero data that differs per channel.
juce::AudioBuffer<float> makeBlock()
{
    juce::AudioBuffer<float> block (numChannels, blockSize);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (c, i, (float) std::sin (0.01 * (i + c)));

    return block;
}

/** How long the set-up waits for the device link to reach a state. */
constexpr int stateTimeoutMs = 10000;

//==============================================================================
// Baseline: one copy of 6 x 512 samples.
void Memcpy6x512 (benchmark::State& state)
{
    auto source = makeBlock();
    juce::AudioBuffer<float> destination (numChannels, blockSize);
    // This is the byte count of one channel: 4 * 512 = 2048 bytes, copied six times per iteration.
    const auto bytes = sizeof (float) * (size_t) blockSize;

    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
            std::memcpy (destination.getWritePointer (c), source.getReadPointer (c), bytes);

        // The destination is never read afterwards, so DoNotOptimize and ClobberMemory keep the
        // copies from being optimised out of the timed loop.
        benchmark::DoNotOptimize (destination.getWritePointer (0));
        benchmark::ClobberMemory();
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * numChannels * (int64_t) bytes);
}
BENCHMARK (Memcpy6x512);

// The FIFO alone: write one block, read it back.
void SampleFifoWriteRead6x512 (benchmark::State& state)
{
    SampleFifo fifo;
    fifo.setNumChannels (numChannels);
    auto source = makeBlock();
    juce::AudioBuffer<float> destination (numChannels, blockSize);

    for (auto _ : state)
    {
        // Each iteration reads back, per channel, exactly the blockSize samples it wrote, so the
        // FIFO's fill level is the same at the start of every iteration.
        fifo.write (source.getArrayOfReadPointers(), numChannels, blockSize);

        for (int c = 0; c < numChannels; ++c)
            fifo.getRing ((juce::uint64) c)->read (destination.getWritePointer (c), blockSize);

        benchmark::DoNotOptimize (destination.getWritePointer (0));
        benchmark::ClobberMemory();
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * numChannels * blockSize * (int64_t) sizeof (float));
}
BENCHMARK (SampleFifoWriteRead6x512);

// The device link's two sides: pushSamples under the FIFO lock, then the device callback.
void HandlerPushAndDeviceCallback6x512 (benchmark::State& state)
{
    // The device callback is called directly on this thread, with no device thread.
    // audioDeviceAboutToStart must come first so that the handler has seen a six-channel device at
    // 96 kHz with 512-sample blocks.
    AudioDeviceHandler handler (nullptr);
    testing_support::OutputOnlyDevice device (numChannels, 96000.0, blockSize);
    handler.audioDeviceAboutToStart (&device);
    auto source = makeBlock();
    juce::AudioBuffer<float> outputs (numChannels, blockSize);
    const juce::AudioIODeviceCallbackContext context;

    for (auto _ : state)
    {
        handler.pushSamples (source.getArrayOfReadPointers(), numChannels, blockSize);
        // The device is output-only, so inputs are null with zero channels. The callback drains
        // what pushSamples queued just before.
        handler.audioDeviceIOCallbackWithContext (nullptr, 0, outputs.getArrayOfWritePointers(), numChannels, blockSize, context);
        benchmark::DoNotOptimize (outputs.getWritePointer (0));
        benchmark::ClobberMemory();
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * numChannels * blockSize * (int64_t) sizeof (float));
}
BENCHMARK (HandlerPushAndDeviceCallback6x512);

//==============================================================================
/** A processor at 96 kHz with six channels, routing to the simulated device (manual clock). */
struct RoutedProcessor
{
    // The steps run in this order. The simulation is reset and the driver installed. A manual
    // clock means the device runs only when runBlocks is called, and zero recording capacity keeps
    // no output. Then the processor is prepared, its device thread started, and the handler walked
    // from DeviceFound to Routing.
    RoutedProcessor()
    {
        simulation().reset();
        simulation().installDriver (driver);
        simulation().setManualClock (true);
        simulation().setRecordingCapacity (0.0);

        processor.setPlayConfigDetails (numChannels, numChannels, 96000.0, blockSize);
        processor.prepareToPlay (96000.0, blockSize);
        processor.deviceHandler.startThread();
        testing_support::pumpMessagesUntil ([this] { return processor.deviceHandler.getState() == DeviceState::DeviceFound; }, stateTimeoutMs);
        processor.deviceHandler.requestState (DeviceState::Routing);
        testing_support::pumpMessagesUntil ([this] { return processor.deviceHandler.getState() == DeviceState::Routing; }, stateTimeoutMs);
        // pumpMessagesUntil also returns when the timeout expires, so the state is checked again.
        // A false value makes both routed benchmarks skip with an error instead of timing a
        // processor that is not routing.
        routing = processor.deviceHandler.getState() == DeviceState::Routing;
    }

    ~RoutedProcessor()
    {
        simulation().reset();
    }

    PalvexAudioProcessor processor;
    bool routing = false;
};

// Set by main only while RunSpecifiedBenchmarks runs, and null at every other time.
RoutedProcessor* routed = nullptr;

// processBlock with routing on; the device drains the FIFO outside the timed part every 50 blocks.
void ProcessBlockRouted96k6x512 (benchmark::State& state)
{
    if (routed == nullptr || ! routed->routing)
    {
        state.SkipWithError ("routing did not start");
        return;
    }

    auto block = makeBlock();
    juce::MidiBuffer midi;
    int sinceDrain = 0;

    for (auto _ : state)
    {
        routed->processor.processBlock (block, midi);

        // With the manual clock, nothing drains the FIFO between runBlocks calls. After every 50
        // processBlock calls, 50 device blocks run with timing paused, so at most 50 x 512 = 25600
        // samples per channel wait in the FIFO.
        if (++sinceDrain == 50)
        {
            state.PauseTiming();
            simulation().runBlocks (driver, 50);
            sinceDrain = 0;
            state.ResumeTiming();
        }
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * numChannels * blockSize * (int64_t) sizeof (float));
}
BENCHMARK (ProcessBlockRouted96k6x512);

// processBlock and one device block after it (the simulated device keeps no recording here).
void ProcessBlockAndDeviceBlockRouted96k6x512 (benchmark::State& state)
{
    if (routed == nullptr || ! routed->routing)
    {
        state.SkipWithError ("routing did not start");
        return;
    }

    auto block = makeBlock();
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        routed->processor.processBlock (block, midi);
        // Here the device block is inside the timed part, so each iteration pays for both sides of
        // the link.
        simulation().runBlocks (driver, 1);
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * numChannels * blockSize * (int64_t) sizeof (float));
}
BENCHMARK (ProcessBlockAndDeviceBlockRouted96k6x512);

//==============================================================================
// A forced probe while no driver is installed; the message thread waits for it.
void ForcedProbeDeviceAbsent (benchmark::State& state)
{
    // Resetting leaves no driver installed, so every forceProbe finds no device.
    simulation().reset();
    AudioDeviceHandler handler (nullptr);
    handler.setFormat (2, 48000);
    int sincePump = 0;

    for (auto _ : state)
    {
        handler.forceProbe();

        // Pending messages are dispatched for about 1 ms after every 200 probes, with timing
        // paused.
        if (++sincePump == 200)
        {
            state.PauseTiming();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            sincePump = 0;
            state.ResumeTiming();
        }
    }

    // A last dispatch runs before the handler is destroyed at the end of this function.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
BENCHMARK (ForcedProbeDeviceAbsent)->Unit (benchmark::kMicrosecond);

// A forced probe that searches and tries the driver each time (format unsupported).
void ForcedProbeDevicePresentFormatUnsupported (benchmark::State& state)
{
    simulation().reset();
    simulation().installDriver (driver);
    AudioDeviceHandler handler (nullptr);
    handler.setFormat (1, 48000);
    handler.forceProbe();                 // DeviceFound
    handler.setFormat (1, 48000);
    // setFormat is called again before the thread starts, and the thread's own probe must report
    // FormatNotSupported before timing begins.
    handler.startThread();                // its probe: FormatNotSupported
    testing_support::pumpMessagesUntil ([&] { return handler.getState() == DeviceState::FormatNotSupported; }, stateTimeoutMs);
    // A negative timeout waits for the thread to finish, so from here on only this thread calls
    // forceProbe.
    handler.stopThread (-1);
    int sincePump = 0;

    for (auto _ : state)
    {
        handler.forceProbe();

        // Messages are pumped every 50 probes here, against 200 in the absent case.
        if (++sincePump == 50)
        {
            state.PauseTiming();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            sincePump = 0;
            state.ResumeTiming();
        }
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // The installed driver is removed again so that this benchmark's setup does not carry into
    // later ones.
    simulation().reset();
}
BENCHMARK (ForcedProbeDevicePresentFormatUnsupported)->Unit (benchmark::kMicrosecond);

//==============================================================================
// Construction and destruction of a processor: device link, device manager, timers, shared look and feel.
void ProcessorConstructionAndDestruction (benchmark::State& state)
{
    simulation().reset();
    int sincePump = 0;

    for (auto _ : state)
    {
        auto processor = std::make_unique<PalvexAudioProcessor>();
        benchmark::DoNotOptimize (processor.get());
        // Destruction is inside the timed loop too, so each iteration measures one full life
        // cycle.
        processor.reset();

        // Every 20 iterations, 1 ms of message dispatch runs untimed.
        if (++sincePump == 20)
        {
            state.PauseTiming();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            sincePump = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK (ProcessorConstructionAndDestruction)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    // This must outlive every benchmark, because pumpMessagesUntil and runDispatchLoopUntil need
    // the message manager it creates.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    // Returns 1 when arguments are left that the benchmark library did not consume.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        // The routed processor is built once, before any benchmark runs, so its setup (up to 10 s
        // per state wait) is never timed. It is destroyed, and routed cleared, before Shutdown.
        RoutedProcessor routedProcessor;
        routed = &routedProcessor;
        benchmark::RunSpecifiedBenchmarks();
        routed = nullptr;
    }

    benchmark::Shutdown();
    return 0;
}
