#include "core/DeviceState.h"
#include "core/GlobalConfig.h"
#include "core/PalvexAudioProcessor.h"
#include "update/UpdateThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace
{
struct OffThreadCall
{
    const char* name;
    const char* assertingFile; // where the failed assertion must be
    std::function<void (PalvexAudioProcessor&)> call;
};

void PrintTo (const OffThreadCall& c, std::ostream* stream)
{
    *stream << c.name;
}

class MessageThreadAssertion : public ::testing::TestWithParam<OffThreadCall>
{
};
} // namespace

// Each call breaks its thread rule, so it runs in a death-test child only, with a processor
// built on the message thread; the asan build stops at a failed jassert
// (LINVERO_FATAL_ASSERTIONS), other builds compile the check out.
TEST_P (MessageThreadAssertion, CallFromAnotherThreadStopsDebugBuild)
{
   #if LINVERO_FATAL_ASSERTIONS
    // A fresh process for the child: JUCE's and the tests' threads do not survive a fork.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_DEATH (
        {
            PalvexAudioProcessor processor;
            std::thread other (GetParam().call, std::ref (processor));
            other.join();
        },
        std::string ("JUCE Assertion failure in ") + GetParam().assertingFile);
   #else
    GTEST_SKIP() << "failed assertions stop only the debug build with the sanitizers";
   #endif
}

INSTANTIATE_TEST_SUITE_P (
    Calls, MessageThreadAssertion,
    ::testing::Values (OffThreadCall { "EditorOpened", "PalvexAudioProcessor.h", [] (PalvexAudioProcessor& p) { p.editorOpened(); } },
                       OffThreadCall { "ProcessorTimer", "PalvexAudioProcessor.cpp", [] (PalvexAudioProcessor& p) { p.timerCallback(); } },
                       OffThreadCall { "RequestRouting", "AudioDeviceHandler.cpp", [] (PalvexAudioProcessor& p) { p.deviceHandler.requestState (DeviceState::Routing); } },
                       OffThreadCall { "LoadGlobalConfig", "GlobalConfig.cpp", [] (PalvexAudioProcessor&) { loadGlobalConfig (juce::File()); } },
                       OffThreadCall { "SaveGlobalConfig", "GlobalConfig.cpp", [] (PalvexAudioProcessor&) { saveGlobalConfig (juce::File()); } },
                       OffThreadCall { "InstallSharedLookAndFeel", "PalvexAudioProcessor.cpp", [] (PalvexAudioProcessor&) { PalvexAudioProcessor::installSharedLookAndFeel(); } },
                       OffThreadCall { "SetUpdateListener", "UpdateThread.cpp", [] (PalvexAudioProcessor&) { UpdateThread::getInstance().setListener (nullptr); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
