// Each deliverable's editor, opened in a host window and closed again.

#include "HostWindow.h"
#include "HostedDeliverable.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

// Names the format in test output.
static void PrintTo (HostedDeliverable::Format format, std::ostream* os)
{
    *os << (format == HostedDeliverable::Format::vst2 ? "VST2" : "VST3");
}

namespace
{
// Runs once per format through INSTANTIATE_TEST_SUITE_P below.
class DeliverableEditor : public testing::TestWithParam<HostedDeliverable::Format>
{
};

// Opens the editor of an instance at 48 kHz with 512-sample blocks, gives it 500 ms of message
// pumping, then checks it has a size and is the window's content.
TEST_P (DeliverableEditor, OpensInAHostWindowAndCloses)
{
    HostedDeliverable deliverable (GetParam());
    juce::String error;
    auto instance = deliverable.createInstance (48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());

    // The unique_ptr owns the editor, so the editor can be deleted before destroyInstance takes
    // the instance.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        HostWindow window;
        window.attach (*editor);
        testing_support::pumpMessages (500);

        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
        EXPECT_EQ (window.getContentComponent(), editor.get());

        window.detach();
    }

    // The editor goes first, and the pump lets its pending messages run before the instance is
    // destroyed.
    editor.reset();
    testing_support::pumpMessages (100);
    HostedDeliverable::destroyInstance (std::move (instance));
}

// The lambda names the instances VST2 and VST3 in test output.
INSTANTIATE_TEST_SUITE_P (Deliverables, DeliverableEditor,
                          testing::Values (HostedDeliverable::Format::vst2, HostedDeliverable::Format::vst3),
                          [] (const testing::TestParamInfo<HostedDeliverable::Format>& info)
                          { return std::string (info.param == HostedDeliverable::Format::vst2 ? "VST2" : "VST3"); });
} // namespace
