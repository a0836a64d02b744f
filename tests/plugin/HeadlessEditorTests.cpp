// Each deliverable's editor asked for by a host that has no X server at all: it can
// ask whether there is an editor and create and delete it, but never show it.

#include "HostEditorCase.h"
#include "HostedDeliverable.h"
#include "SimulatedDeviceFolder.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
class HeadlessHostEditor : public testing::TestWithParam<HostEditorCase>
{
};

TEST_P (HeadlessHostEditor, CreatedAndDeletedWithoutAnyDisplay)
{
    ASSERT_STREQ (std::getenv ("DISPLAY"), headlessDisplayName);
    ASSERT_TRUE (juce::Desktop::getInstance().getDisplays().displays.isEmpty());

    std::optional<SimulatedDeviceFolder> device;

    if (GetParam().withDevice)
        device.emplace();

    HostedDeliverable deliverable (GetParam().format);
    juce::String error;
    auto instance = deliverable.createInstance (48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (48000.0, 512);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ASSERT_TRUE (instance->hasEditor());

        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        testing_support::pumpMessages (20);

        editor.reset();
        testing_support::pumpMessages (20);
    }

    HostedDeliverable::destroyInstance (std::move (instance));
}

INSTANTIATE_TEST_SUITE_P (Deliverables, HeadlessHostEditor, allHostEditorCases(), hostEditorCaseName);
} // namespace
