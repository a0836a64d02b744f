#pragma once

#include "HostedDeliverable.h"

#include <gtest/gtest.h>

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
