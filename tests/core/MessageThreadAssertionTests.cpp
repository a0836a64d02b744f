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
    std::function<void()> call;
};

void PrintTo (const OffThreadCall& c, std::ostream* stream)
{
    *stream << c.name;
}

class MessageThreadAssertion : public ::testing::TestWithParam<OffThreadCall>
{
};
} // namespace

// Each call breaks its thread rule, so it runs in a death-test child only; the asan build
// stops at a failed jassert (LINVERO_FATAL_ASSERTIONS), other builds compile the check out.
TEST_P (MessageThreadAssertion, CallFromAnotherThreadStopsDebugBuild)
{
   #if LINVERO_FATAL_ASSERTIONS
    // A fresh process for the child: JUCE's and the tests' threads do not survive a fork.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_DEATH (
        {
            std::thread other (GetParam().call);
            other.join();
        },
        "JUCE Assertion failure");
   #else
    GTEST_SKIP() << "failed assertions stop only the debug build with the sanitizers";
   #endif
}

INSTANTIATE_TEST_SUITE_P (
    Calls, MessageThreadAssertion,
    ::testing::Values (OffThreadCall { "BuildProcessor", [] { PalvexAudioProcessor processor; } },
                       OffThreadCall { "LoadGlobalConfig", [] { loadGlobalConfig (juce::File()); } },
                       OffThreadCall { "SaveGlobalConfig", [] { saveGlobalConfig (juce::File()); } },
                       OffThreadCall { "InstallSharedLookAndFeel", [] { PalvexAudioProcessor::installSharedLookAndFeel(); } },
                       OffThreadCall { "SetUpdateListener", [] { UpdateThread::getInstance().setListener (nullptr); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
