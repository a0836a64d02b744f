// VST3 instances made and deleted by several host threads at once, straight through the
// module's factory, as a host that loads a project's tracks in parallel does.

#include "Vst3Module.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace raw_vst3;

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
