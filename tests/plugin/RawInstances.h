/*
 * Drives both deliverables with no JUCE hosting layer: Vst2Module opens the shared library and
 * finds its entry point, useVst2Instance runs one effect through its dispatcher and
 * processReplacing, and Vst3Parts and useVst3Instance build parts from a module's factory. Both
 * use functions feed a Block with a fixed input pattern and pass only when the output equals the
 * input afterwards. HangGuard watches beside the instance threads and ends the process when they
 * outlive its bound.
 */
#pragma once

// Instances of either deliverable made, used and deleted straight through the modules' entry
// points, as a host does, and a guard that ends a test program whose threads hang.

#include "Vst2Interface.h"
#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace raw_instances
{
using namespace raw_vst3;

constexpr int blockSize = 256;
constexpr int blocksPerInstance = 4;

// Input and output channels for a few blocks.
struct Block
{
    // Output starts all zero while input follows (i * 7 + channel * 3) % 100 / 100, e.g. channel
    // 1, sample 2 gives 17 / 100 = 0.17, so a processor that leaves the output untouched fails
    // outputIsInput.
    explicit Block (int numChannels)
        : input ((size_t) numChannels, std::vector<float> (blockSize)),
          output ((size_t) numChannels, std::vector<float> (blockSize))
    {
        for (size_t channel = 0; channel < input.size(); ++channel)
        {
            // The pointer arrays point into the inner vectors, which are never resized after this,
            // so the pointers stay valid for the Block's life.
            inputs.push_back (input[channel].data());
            outputs.push_back (output[channel].data());

            for (size_t i = 0; i < (size_t) blockSize; ++i)
                input[channel][i] = (float) ((i * 7 + channel * 3) % 100) / 100.0f;
        }
    }

    // True only when every channel's output matches its input sample for sample.
    bool outputIsInput() const { return input == output; }

    std::vector<std::vector<float>> input, output;
    std::vector<float*> inputs, outputs;
};

inline Vst2::VstIntPtr hostCallback (Vst2::AEffect*, int opcode, int, Vst2::VstIntPtr, void*, float)
{
    // Reports host version 2400 for audioMasterVersion and 0 for every other request.
    return opcode == Vst2::audioMasterVersion ? 2400 : 0;
}

// The VST2 library (or a copy of it), loaded once as a host does.
class Vst2Module
{
public:
    explicit Vst2Module (const juce::File& file = HostedDeliverable::getDeliverableFile (HostedDeliverable::Format::vst2))
    {
        // RTLD_NOW resolves every symbol at load, so an unresolved one fails here; RTLD_LOCAL
        // keeps the library's symbols out of the global namespace.
        handle = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle != nullptr)
            entry = reinterpret_cast<Vst2::AEffect* (*) (Vst2::audioMasterCallback)> (dlsym (handle, "VSTPluginMain"));
    }

    ~Vst2Module()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    // Stays nullptr when dlopen or the symbol lookup fails.
    Vst2::AEffect* (*entry) (Vst2::audioMasterCallback) = nullptr;

private:
    void* handle = nullptr;
};

// A VST3 instance's component and controller, initialised and connected as a host does.
// The test releases them itself, in the order it tries.
struct Vst3Parts
{
    explicit Vst3Parts (Vst3Module& module)
    {
        TUID componentId {}, controllerId {};

        // The chain stops at the first failing step and leaves made false; whatever was already
        // created stays in the fields for the test to release.
        if (! module.findComponentClass (componentId)
            || module.factory->createInstance (componentId, Vst::IComponent::iid, (void**) &component) != kResultOk
            || component->initialize (&host) != kResultOk
            || component->getControllerClassId (controllerId) != kResultOk
            || module.factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) != kResultOk
            || controller->initialize (&host) != kResultOk
            || component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint) != kResultOk
            || controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint) != kResultOk)
            return;

        // Each side is connected to the other, as a host connects them.
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        made = true;
    }

    void disconnect()
    {
        // Nothing to undo when either interface was never obtained.
        if (componentPoint == nullptr || controllerPoint == nullptr)
            return;

        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
        componentPoint->release();
        controllerPoint->release();
        componentPoint = nullptr;
        controllerPoint = nullptr;
    }

    void releaseComponent()
    {
        // Requires a component; it is released without terminate, leaving the order of teardown to
        // the test.
        component->release();
        component = nullptr;
    }

    void releaseController()
    {
        controller->release();
        controller = nullptr;
    }

    TestHostApplication host;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    bool made = false;
};

// Makes one VST2 instance, resumes it, processes a few blocks and closes it; false when a step failed.
inline bool useVst2Instance (Vst2Module& module)
{
    auto* effect = module.entry (reinterpret_cast<Vst2::audioMasterCallback> (hostCallback));

    if (effect == nullptr)
        return false;

    const auto dispatch = [effect] (int opcode, int index, Vst2::VstIntPtr value, float opt)
    {
        return effect->dispatcher (effect, opcode, index, value, nullptr, opt);
    };

    dispatch (Vst2::effOpen, 0, 0, 0.0f);
    dispatch (Vst2::effSetSampleRate, 0, 0, 48000.0f);
    dispatch (Vst2::effSetBlockSize, 0, blockSize, 0.0f);
    // Value 1 resumes the effect before processing; the effMainsChanged with 0 below suspends it
    // again before effClose.
    dispatch (Vst2::effMainsChanged, 0, 1, 0.0f);

    // The host gives as many channels as the effect announces.
    Block block (juce::jmax (effect->numInputs, effect->numOutputs));

    for (int i = 0; i < blocksPerInstance; ++i)
        effect->processReplacing (effect, block.inputs.data(), block.outputs.data(), blockSize);

    dispatch (Vst2::effMainsChanged, 0, 0, 0.0f);
    dispatch (Vst2::effClose, 0, 0, 0.0f);
    return block.outputIsInput();
}

// Makes one VST3 component, activates it, processes a few blocks and releases it; false when a step failed.
inline bool useVst3Instance (IPluginFactory& factory, const TUID componentId)
{
    using namespace Steinberg::Vst;

    TestHostApplication host;
    Released<IComponent> component;

    if (factory.createInstance (componentId, IComponent::iid, (void**) &component.object) != kResultOk
        || component.object == nullptr)
        return false;

    if (component->initialize (&host) != kResultOk)
        return false;

    Released<IAudioProcessor> processor;
    component->queryInterface (IAudioProcessor::iid, (void**) &processor.object);
    bool passed = processor.object != nullptr;

    if (passed)
    {
        // Fields in order: realtime mode, 32-bit samples, at most 256 samples per block, 48 kHz.
        ProcessSetup setup { kRealtime, kSample32, blockSize, 48000.0 };
        passed = component->activateBus (kAudio, kInput, 0, true) == kResultOk
                 && component->activateBus (kAudio, kOutput, 0, true) == kResultOk
                 && processor->setupProcessing (setup) == kResultOk
                 && component->setActive (true) == kResultOk;
        processor->setProcessing (true);

        Block block (2);
        AudioBusBuffers inputBus, outputBus;
        inputBus.numChannels = outputBus.numChannels = 2;
        inputBus.channelBuffers32 = block.inputs.data();
        outputBus.channelBuffers32 = block.outputs.data();

        ProcessData data;
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;

        // process is evaluated before passed, so every block is processed even after an earlier
        // one failed.
        for (int i = 0; i < blocksPerInstance; ++i)
            passed = processor->process (data) == kResultOk && passed;

        passed = passed && block.outputIsInput();
        processor->setProcessing (false);
        component->setActive (false);
    }

    // Reached whenever initialize succeeded, whether or not processing passed.
    component->terminate();
    return passed;
}

// Ends the test program when the threads have not finished in time: a hang must fail the
// test, not stop CI.
class HangGuard
{
public:
    // The watcher member is declared last, so mutex, finished and done exist before its thread
    // starts using them.
    explicit HangGuard (const char* what, std::chrono::seconds bound = std::chrono::minutes (4))
        : watcher ([this, what, bound]
                   {
                       std::unique_lock<std::mutex> lock (mutex);

                       // The predicate covers a done set before the wait began and spurious
                       // wake-ups; a timeout means the threads are still running after the bound.
                       if (! finished.wait_for (lock, bound, [this] { return done; }))
                       {
                           std::fprintf (stderr, "%s: the instance threads hang\n", what);
                           std::fflush (stderr);
                           // _Exit ends the process at once, without running destructors or atexit
                           // handlers.
                           std::_Exit (1);
                       }
                   })
    {
    }

    ~HangGuard()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            // Set under the mutex so the watcher cannot miss it between checking the predicate and
            // starting to wait.
            done = true;
        }

        finished.notify_one();
        // Destroying a still joinable std::thread would call std::terminate, so the watcher is
        // joined once it has seen done.
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;
};
} // namespace raw_instances
