// Instances made and deleted by several host threads at once, straight through the
// modules' entry points, as a host that loads a project's tracks or scans plug-ins in
// parallel does.

#include "RawInstances.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using namespace raw_vst3;
using namespace raw_instances;

namespace
{
constexpr int numThreads = 8;
constexpr int instancesPerThread = 4;

// Makes, initialises and deletes instances one after the other; counts the calls that failed.
void makeInstances (IPluginFactory& factory, const TUID componentId, std::atomic<int>& ready, std::atomic<int>& failures)
{
    TestHostApplication host;

    ++ready;

    while (ready.load() < numThreads)
        std::this_thread::yield();

    for (int i = 0; i < instancesPerThread; ++i)
    {
        Released<Vst::IComponent> component;

        if (factory.createInstance (componentId, Vst::IComponent::iid, (void**) &component.object) != kResultOk
            || component.object == nullptr)
        {
            ++failures;
            continue;
        }

        if (component->initialize (&host) != kResultOk)
            ++failures;

        component->terminate();
    }
}
} // namespace

TEST (DeliverableVst3Instances, MadeOnManyThreadsAtOnce)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);

    TUID componentId {};
    ASSERT_TRUE (module.findComponentClass (componentId));

    std::atomic<int> ready { 0 };
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&] { makeInstances (*module.factory, componentId, ready, failures); });

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);
}

namespace
{
// Copies of both deliverables in a folder of their own, as a user with two plug-in folders
// has: a host loads each as a module of its own, with its own JUCE.
class DeliverableCopies
{
public:
    DeliverableCopies()
    {
        folder.createDirectory();
        HostedDeliverable::getDeliverableFile (HostedDeliverable::Format::vst2).copyFileTo (vst2);
        HostedDeliverable::getDeliverableFile (HostedDeliverable::Format::vst3).copyDirectoryTo (vst3);
    }

    ~DeliverableCopies() { folder.deleteRecursively(); }

    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("LinveroCopies", "") };
    const juce::File vst2 { folder.getChildFile (HostedDeliverable::getDeliverableFile (HostedDeliverable::Format::vst2).getFileName()) };
    const juce::File vst3 { folder.getChildFile (HostedDeliverable::getDeliverableFile (HostedDeliverable::Format::vst3).getFileName()) };
};

struct ThreadMix
{
    const char* name;
    int numThreads;
    bool vst2, vst3; // both: the threads alternate, even ones VST2, odd ones VST3
    int modules;     // of each format: 2 loads a copy too, and a format's threads alternate between the two
    bool pauses;     // short random pauses between instances; without, each thread makes the next at once
};

void PrintTo (const ThreadMix& mix, std::ostream* os) { *os << mix.name; }

class DeliverableInstanceThreads : public ::testing::TestWithParam<ThreadMix>
{
};

// Without pauses: the sanitizer builds, several times slower and blind to damage inside the
// uninstrumented X libraries, make fewer; the release build's heap checks see the damage.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int instancesPerThreadAtOnce = 20;
#else
constexpr int instancesPerThreadAtOnce = 40;
#endif

// Each thread makes, uses and deletes its instances one after the other, with or without
// short random pauses between them, so that a module's count of live instances falls to zero
// now and then while another thread is about to make the next one: the module starts and
// shuts down its JUCE, and opens and closes its X display, while another module does too.
// Where that damages the heap, glibc's checks stop the release build.
TEST_P (DeliverableInstanceThreads, MakeUseAndDeleteWithoutHanging)
{
    const auto& mix = GetParam();
    const int instancesPerThread = mix.pauses ? 40 : instancesPerThreadAtOnce;

    std::optional<DeliverableCopies> copies;

    if (mix.modules > 1)
        copies.emplace();

    Vst2Module vst2;
    Vst3Module vst3;
    std::optional<Vst2Module> vst2Copy;
    std::optional<Vst3Module> vst3Copy;
    TUID componentId {};

    if (mix.vst2)
    {
        ASSERT_NE (vst2.entry, nullptr);

        if (copies)
            ASSERT_NE (vst2Copy.emplace (copies->vst2).entry, nullptr);
    }

    if (mix.vst3)
    {
        ASSERT_NE (vst3.factory, nullptr);
        ASSERT_TRUE (vst3.findComponentClass (componentId));

        if (copies)
            ASSERT_NE (vst3Copy.emplace (copies->vst3).factory, nullptr);
    }

    const auto seed = (unsigned) std::random_device{}();
    std::printf ("seed %u\n", seed);

    std::atomic<int> failures { 0 };

    {
        HangGuard guard (mix.name);
        std::vector<std::thread> threads;

        for (int t = 0; t < mix.numThreads; ++t)
        {
            const bool useVst2 = mix.vst2 && (! mix.vst3 || t % 2 == 0);
            const bool useCopy = mix.modules > 1 && (t / (mix.vst2 && mix.vst3 ? 2 : 1)) % 2 == 1;
            auto* vst2Module = useVst2 ? (useCopy ? &*vst2Copy : &vst2) : nullptr;
            auto* vst3Factory = useVst2 ? nullptr : (useCopy ? vst3Copy->factory : vst3.factory);

            threads.emplace_back ([&, t, useVst2, vst2Module, vst3Factory, instancesPerThread]
                                  {
                                      std::mt19937 random (seed + (unsigned) t);
                                      std::uniform_int_distribution<int> pauseMicroseconds (0, 3000);

                                      for (int i = 0; i < instancesPerThread; ++i)
                                      {
                                          const bool passed = useVst2 ? useVst2Instance (*vst2Module)
                                                                      : useVst3Instance (*vst3Factory, componentId);

                                          if (! passed)
                                              ++failures;

                                          if (mix.pauses)
                                              std::this_thread::sleep_for (std::chrono::microseconds (pauseMicroseconds (random)));
                                      }
                                  });
        }

        for (auto& thread : threads)
            thread.join();
    }

    EXPECT_EQ (failures.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Deliverables, DeliverableInstanceThreads,
                          ::testing::Values (ThreadMix { "Vst3TwoThreads", 2, false, true, 1, true },
                                             ThreadMix { "Vst2TwoThreads", 2, true, false, 1, true },
                                             ThreadMix { "BothSixThreads", 6, true, true, 1, true },
                                             ThreadMix { "BothTwoThreadsAtOnce", 2, true, true, 1, false },
                                             ThreadMix { "Vst2TwoModulesAtOnce", 2, true, false, 2, false },
                                             ThreadMix { "Vst3TwoModulesAtOnce", 2, false, true, 2, false }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace

// Every copy of the plug-in in a process, of any format and from any file, opens and
// closes its X display under one lock: the modules, each loaded on its own and hiding their
// symbols, must all find the same mutex (a GNU unique symbol; see plugin/ProcessDisplayLock.h).
// Build flags that made it one per module would let two copies damage the heap again.
TEST (DeliverableModules, ShareOneDisplayLock)
{
    const DeliverableCopies copies;
    const auto vst3Binary = [] (const juce::File& bundle)
    {
        return bundle.getChildFile ("Contents/x86_64-linux/" + bundle.getFileNameWithoutExtension() + ".so");
    };

    const std::vector<juce::File> files { HostedDeliverable::getDeliverableFile (HostedDeliverable::Format::vst2),
                                          copies.vst2,
                                          vst3Binary (HostedDeliverable::getDeliverableFile (HostedDeliverable::Format::vst3)),
                                          vst3Binary (copies.vst3),
                                         #ifdef LINVERO_AAX_FILE
                                          juce::File (LINVERO_AAX_FILE),
                                         #endif
                                        };
    const char* const entryPoints[] { "VSTPluginMain", "VSTPluginMain", "GetPluginFactory", "GetPluginFactory" };
    std::vector<void*> handles;

    for (const auto& file : files)
    {
        handles.push_back (dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL));
        ASSERT_NE (handles.back(), nullptr) << dlerror();
    }

    // Each file is a module of its own...
    EXPECT_NE (dlsym (handles[0], entryPoints[0]), dlsym (handles[1], entryPoints[1]));
    EXPECT_NE (dlsym (handles[2], entryPoints[2]), dlsym (handles[3], entryPoints[3]));

    // ...and all of them have the one lock.
    constexpr auto lockSymbol = "_ZZN22norlix_linvero_process2v114getDisplayLockEvE4lock";
    void* const lock = dlsym (handles[0], lockSymbol);
    EXPECT_NE (lock, nullptr);

    for (size_t i = 1; i < handles.size(); ++i)
        EXPECT_EQ (dlsym (handles[i], lockSymbol), lock) << files[i].getFullPathName();

    for (auto* handle : handles)
        dlclose (handle);
}
