#pragma once

#include "HostedDeliverable.h"
#include "SimulatedDeviceFolder.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

/** The DISPLAY of the host without any X server: a display number no server takes. */
inline constexpr const char* headlessDisplayName = ":65535";

/** One deliverable whose editor a host asks for, with or without the simulated device. */
struct HostEditorCase
{
    HostedDeliverable::Format format;
    bool withDevice;
};

inline void PrintTo (const HostEditorCase& c, std::ostream* os)
{
    *os << (c.format == HostedDeliverable::Format::vst2 ? "VST2" : "VST3")
        << (c.withDevice ? ", simulated device" : ", no device");
}

inline std::string hostEditorCaseName (const testing::TestParamInfo<HostEditorCase>& info)
{
    return std::string (info.param.format == HostedDeliverable::Format::vst2 ? "VST2" : "VST3")
           + (info.param.withDevice ? "_SimulatedDevice" : "_NoDevice");
}

/** Both deliverables, each with and without the simulated device. */
inline auto allHostEditorCases()
{
    return testing::Values (HostEditorCase { HostedDeliverable::Format::vst3, false },
                            HostEditorCase { HostedDeliverable::Format::vst3, true },
                            HostEditorCase { HostedDeliverable::Format::vst2, false },
                            HostEditorCase { HostedDeliverable::Format::vst2, true });
}

/** The case's deliverable loaded and prepared (48 kHz, 512 samples) as a host does, with
    the simulated device for as long as this exists when the case asks for it. instance is
    nullptr when loading failed, and error then says why. */
struct LoadedHostEditorCase
{
    explicit LoadedHostEditorCase (const HostEditorCase& c)
        : device (c.withDevice ? std::make_unique<SimulatedDeviceFolder>() : nullptr),
          deliverable (c.format),
          instance (deliverable.createInstance (48000.0, 512, error))
    {
        if (instance != nullptr)
            instance->prepareToPlay (48000.0, 512);
    }

    ~LoadedHostEditorCase() { destroyInstance(); }

    /** Releases and deletes the instance as a host does. */
    void destroyInstance()
    {
        if (instance != nullptr)
            HostedDeliverable::destroyInstance (std::move (instance));
    }

    std::unique_ptr<SimulatedDeviceFolder> device;
    HostedDeliverable deliverable;
    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** Asks for the editor and deletes it again, numRounds times, as a scanner or validator
    does; whileOpen runs while each editor exists. Call it inside ASSERT_NO_FATAL_FAILURE. */
inline void createAndDeleteEditors (juce::AudioPluginInstance& instance, int numRounds, const std::string& tracePrefix,
                                    const std::function<void()>& whileOpen = {})
{
    for (int round = 0; round < numRounds; ++round)
    {
        SCOPED_TRACE (tracePrefix + "round " + std::to_string (round));
        ASSERT_TRUE (instance.hasEditor());

        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        testing_support::pumpMessages (20);

        if (whileOpen)
            whileOpen();

        editor.reset();
        testing_support::pumpMessages (20);
    }
}
