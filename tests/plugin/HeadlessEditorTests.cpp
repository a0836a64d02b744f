// Each deliverable's editor asked for by a host that has no X server at all: it can
// ask whether there is an editor and create and delete it, but never show it.

#include "HostEditorCase.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class HeadlessHostEditor : public testing::TestWithParam<HostEditorCase>
{
};

TEST_P (HeadlessHostEditor, CreatedAndDeletedWithoutAnyDisplay)
{
    ASSERT_STREQ (std::getenv ("DISPLAY"), headlessDisplayName);
    ASSERT_TRUE (juce::Desktop::getInstance().getDisplays().displays.isEmpty());

    LoadedHostEditorCase loaded (GetParam());
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;

    ASSERT_NO_FATAL_FAILURE (createAndDeleteEditors (*loaded.instance, 20, {}));

    loaded.destroyInstance();
}

INSTANTIATE_TEST_SUITE_P (Deliverables, HeadlessHostEditor, allHostEditorCases(), hostEditorCaseName);
} // namespace
