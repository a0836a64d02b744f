// Each deliverable's editor asked for by a host on an X server without a window manager:
// created before the host has opened any window (Xlib's default error handler still in
// place, which ends the process on any X error), then attached to a host window; and
// opened in the window of a host made on plain Xlib, which keeps that handler throughout.

#include "HostEditorCase.h"
#include "HostWindow.h"
#include "RawInstances.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <pluginterfaces/gui/iplugview.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <poll.h>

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

//==============================================================================
using namespace raw_instances;

/** The atoms a window manager names, and JUCE sends in its windows' requests. */
constexpr const char* windowManagerAtoms[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE" };

bool keepsXlibsDefaultErrorHandler()
{
    const auto current = XSetErrorHandler (nullptr);
    const auto defaultHandler = XSetErrorHandler (current);
    return current == defaultHandler;
}

/** The window of a host made on plain Xlib, on a display connection of its own: no JUCE,
    no window-manager properties, Xlib's default error handler. */
class PlainXlibHostWindow
{
public:
    PlainXlibHostWindow() : display (XOpenDisplay (nullptr))
    {
        if (display != nullptr)
        {
            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 400, 400, 0, 0, 0);
            XSelectInput (display, window, StructureNotifyMask | ExposureMask);
            XSync (display, False);
        }
    }

    ~PlainXlibHostWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    bool isOpen() const noexcept { return display != nullptr; }

    void show()
    {
        XMapWindow (display, window);
        XSync (display, False);
    }

    void resize (int width, int height)
    {
        XResizeWindow (display, window, (unsigned int) width, (unsigned int) height);
        XSync (display, False);
    }

    /** Serves the host's own events for the given time, calling idle every 20 ms. */
    void serve (int milliseconds, const std::function<void()>& idle)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 20)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
            }

            idle();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    /** The windows the plug-in has put into the host's window. */
    int countChildWindows() const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int numChildren = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
            return -1;

        if (children != nullptr)
            XFree (children);

        return (int) numChildren;
    }

    Window window = 0;

private:
    Display* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PlainXlibHostWindow)
};

/** One instance of a deliverable made through its module, whose editor the host opens in its window. */
class PlainHostedEditor
{
public:
    virtual ~PlainHostedEditor() = default;

    virtual bool isMade() const = 0;
    /** Opens the editor in the window and gives its size; false when it did not open. */
    virtual bool open (PlainXlibHostWindow& host, int& width, int& height) = 0;
    /** What the host does on its UI thread between events. */
    virtual void idle() {}
    /** Tells the editor that the host's window has the new size. */
    virtual void hostResized (int, int) {}
    virtual void close() = 0;
};

class PlainHostedVst2Editor : public PlainHostedEditor
{
public:
    PlainHostedVst2Editor()
    {
        if (module.entry != nullptr)
            effect = module.entry (reinterpret_cast<Vst2::audioMasterCallback> (hostCallback));

        if (effect != nullptr)
            dispatch (Vst2::effOpen, nullptr);
    }

    ~PlainHostedVst2Editor() override
    {
        if (effect != nullptr)
            dispatch (Vst2::effClose, nullptr);
    }

    bool isMade() const override { return effect != nullptr; }

    bool open (PlainXlibHostWindow& host, int& width, int& height) override
    {
        if (dispatch (Vst2::effEditOpen, reinterpret_cast<void*> (host.window)) == 0)
            return false;

        Vst2::ERect* rect = nullptr;
        dispatch (Vst2::effEditGetRect, &rect);

        if (rect == nullptr)
            return false;

        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        return true;
    }

    void idle() override { dispatch (Vst2::effEditIdle, nullptr); }
    void close() override { dispatch (Vst2::effEditClose, nullptr); }

private:
    Vst2::VstIntPtr dispatch (int opcode, void* ptr) { return effect->dispatcher (effect, opcode, 0, 0, ptr, 0.0f); }

    Vst2Module module;
    Vst2::AEffect* effect = nullptr;
};

/** The host's frame around the view, with the run loop a Linux VST3 host offers: the host's own
    loop serves the plug-in's file descriptors, so its UI thread runs the editor's X events. */
class PlainPlugFrame : public IPlugFrame,
                       public Linux::IRunLoop
{
public:
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.handler == handler; }),
                        handlers.end());
        return kResultTrue;
    }

    // JUCE's wrapper serves its file descriptors only; it asks for no timer.
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override { return kNotImplemented; }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override { return kNotImplemented; }

    /** Calls the handler of each descriptor that has input. */
    void serve()
    {
        for (const auto entry : std::vector<Handler> (handlers))
        {
            pollfd descriptor { entry.fd, POLLIN, 0 };

            // A handler called before may have unregistered this one.
            if (poll (&descriptor, 1, 0) > 0 && std::find (handlers.begin(), handlers.end(), entry) != handlers.end())
                entry.handler->onFDIsSet (entry.fd);
        }
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, FUnknown::iid) || sameIid (iid, IPlugFrame::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        if (sameIid (iid, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    struct Handler
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;

        bool operator== (const Handler& other) const { return handler == other.handler && fd == other.fd; }
    };

    std::vector<Handler> handlers;
};

class PlainHostedVst3Editor : public PlainHostedEditor
{
public:
    ~PlainHostedVst3Editor() override
    {
        close();

        if (parts.made)
        {
            parts.disconnect();
            parts.controller->terminate();
            parts.component->terminate();
        }

        if (parts.controller != nullptr)
            parts.releaseController();

        if (parts.component != nullptr)
            parts.releaseComponent();
    }

    bool isMade() const override { return parts.made; }

    bool open (PlainXlibHostWindow& host, int& width, int& height) override
    {
        view = parts.controller->createView (Vst::ViewType::kEditor);
        ViewRect size;

        if (view == nullptr
            || view->setFrame (&frame) != kResultOk
            || view->attached (reinterpret_cast<void*> (host.window), kPlatformTypeX11EmbedWindowID) != kResultTrue
            || view->getSize (&size) != kResultTrue)
            return false;

        width = size.getWidth();
        height = size.getHeight();
        return true;
    }

    void idle() override { frame.serve(); }

    void hostResized (int width, int height) override
    {
        ViewRect size { 0, 0, width, height };
        view->onSize (&size);
    }

    void close() override
    {
        if (view == nullptr)
            return;

        view->removed();
        view->setFrame (nullptr);
        view->release();
        view = nullptr;
    }

private:
    Vst3Module module;
    Vst3Parts parts { module };
    PlainPlugFrame frame;
    IPlugView* view = nullptr;
};

struct PlainXlibHostCase
{
    const char* name;
    std::function<std::unique_ptr<PlainHostedEditor>()> make;
};

void PrintTo (const PlainXlibHostCase& c, std::ostream* os) { *os << c.name; }

class PlainXlibHostEditor : public testing::TestWithParam<PlainXlibHostCase>
{
};

// A host made on plain Xlib, with Xlib's default error handler, on a server where no client
// has named the window manager's atoms: the editor's requests must not name a missing atom,
// which would end the host.
TEST_P (PlainXlibHostEditor, OpensInTheHostsWindowWithoutAnXError)
{
    ServerProbe server;
    ASSERT_TRUE (server.isOpen());

    for (const auto* atom : windowManagerAtoms)
        ASSERT_FALSE (server.atomExists (atom)) << atom << ": the test needs an X server that no program has prepared";

    ASSERT_TRUE (keepsXlibsDefaultErrorHandler());

    PlainXlibHostWindow host;
    ASSERT_TRUE (host.isOpen());

    auto editor = GetParam().make();
    ASSERT_TRUE (editor->isMade());

    host.show();
    int width = 0, height = 0;
    ASSERT_TRUE (editor->open (host, width, height));
    EXPECT_GT (width, 0);
    EXPECT_GT (height, 0);
    host.resize (width, height);
    host.serve (500, [&] { editor->idle(); });
    EXPECT_EQ (host.countChildWindows(), 1);

    // The user makes the host's window larger.
    host.resize (width + 100, height + 50);
    editor->hostResized (width + 100, height + 50);
    host.serve (300, [&] { editor->idle(); });

    editor->close();
    host.serve (100, [] {});
    EXPECT_EQ (host.countChildWindows(), 0);

    editor.reset();
    EXPECT_TRUE (keepsXlibsDefaultErrorHandler());
}

INSTANTIATE_TEST_SUITE_P (
    Deliverables, PlainXlibHostEditor,
    testing::Values (PlainXlibHostCase { "VST2", [] { return std::unique_ptr<PlainHostedEditor> (new PlainHostedVst2Editor()); } },
                     PlainXlibHostCase { "VST3", [] { return std::unique_ptr<PlainHostedEditor> (new PlainHostedVst3Editor()); } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
