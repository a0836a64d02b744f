// Each deliverable's editor asked for by a host on an X server without a window manager:
// created before the host has opened any window (Xlib's default error handler still in
// place, which ends the process on any X error), then attached to a host window.

#include "HostEditorCase.h"
#include "HostWindow.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
constexpr int numRounds = 20;

/** A connection of the test's own that looks at the server without changing it. */
class ServerProbe
{
public:
    ServerProbe() : display (XOpenDisplay (nullptr)) {}
    ~ServerProbe()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const noexcept { return display != nullptr; }

    bool atomExists (const char* name) const { return XInternAtom (display, name, True) != None; }

    /** The windows directly under the root that carry a title, as every JUCE desktop window does. */
    int countTitledTopLevelWindows() const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int numChildren = 0;
        int count = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &numChildren) == 0)
            return -1;

        for (unsigned int i = 0; i < numChildren; ++i)
        {
            XTextProperty name {};

            if (XGetWMName (display, children[i], &name) != 0)
            {
                ++count;
                XFree (name.value);
            }
        }

        if (children != nullptr)
            XFree (children);

        return count;
    }

private:
    Display* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ServerProbe)
};

class BareDisplayEditor : public testing::TestWithParam<HostEditorCase>
{
};

TEST_P (BareDisplayEditor, CreatedBeforeTheHostsFirstWindowThenAttached)
{
    ServerProbe server;
    ASSERT_TRUE (server.isOpen());
    ASSERT_FALSE (server.atomExists ("WM_PROTOCOLS")) << "the test needs an X server that no program has prepared";

    LoadedHostEditorCase loaded (GetParam());
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto* instance = loaded.instance.get();

    // A scanner or validator: the editor exists but is never shown.
    ASSERT_NO_FATAL_FAILURE (createAndDeleteEditors (*instance, numRounds, "without a host window, ",
                                                     [&] { EXPECT_EQ (server.countTitledTopLevelWindows(), 0); }));

    // A host showing the editor in its own window.
    HostWindow window;

    for (int round = 0; round < numRounds; ++round)
    {
        SCOPED_TRACE ("in a host window, round " + std::to_string (round));
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        window.attach (*editor);
        testing_support::pumpMessages (50);
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
        EXPECT_EQ (server.countTitledTopLevelWindows(), 1);

        window.detach();
        editor.reset();
        testing_support::pumpMessages (20);
    }

    loaded.destroyInstance();
}

INSTANTIATE_TEST_SUITE_P (Deliverables, BareDisplayEditor, allHostEditorCases(), hostEditorCaseName);
} // namespace
