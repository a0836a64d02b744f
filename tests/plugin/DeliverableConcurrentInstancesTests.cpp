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
struct ThreadMix
{
    const char* name;
    int numThreads;
    bool vst2, vst3; // both: the threads alternate, even ones VST2, odd ones VST3
};

void PrintTo (const ThreadMix& mix, std::ostream* os) { *os << mix.name; }

class DeliverableInstanceThreads : public ::testing::TestWithParam<ThreadMix>
{
};

// Each thread makes, uses and deletes its instances one after the other with short random
// pauses between them, so that the module's count of live instances falls to zero now and
// then while another thread is about to make the next one.
TEST_P (DeliverableInstanceThreads, MakeUseAndDeleteWithoutHanging)
{
    constexpr int instancesPerThread = 40;
    const auto& mix = GetParam();

    Vst2Module vst2;
    Vst3Module vst3;
    TUID componentId {};

    if (mix.vst2)
        ASSERT_NE (vst2.entry, nullptr);

    if (mix.vst3)
    {
        ASSERT_NE (vst3.factory, nullptr);
        ASSERT_TRUE (vst3.findComponentClass (componentId));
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

            threads.emplace_back ([&, t, useVst2]
                                  {
                                      std::mt19937 random (seed + (unsigned) t);
                                      std::uniform_int_distribution<int> pauseMicroseconds (0, 3000);

                                      for (int i = 0; i < instancesPerThread; ++i)
                                      {
                                          const bool passed = useVst2 ? useVst2Instance (vst2)
                                                                      : useVst3Instance (*vst3.factory, componentId);

                                          if (! passed)
                                              ++failures;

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
                          ::testing::Values (ThreadMix { "Vst3TwoThreads", 2, false, true },
                                             ThreadMix { "Vst2TwoThreads", 2, true, false },
                                             ThreadMix { "BothSixThreads", 6, true, true }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
