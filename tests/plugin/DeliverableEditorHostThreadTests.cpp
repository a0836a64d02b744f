// A VST2 host on plain Xlib opens the deliverable's editor in its window and resizes the
// editor's X window from outside, as the host or a window manager does, while its UI thread
// calls the effect as real hosts do. Hosts answer the effect's calls on their UI thread (a
// handler of audioMasterSizeWindow resizes the host's own widgets), so every call the effect
// makes into the host after effEditOpen must come on that thread, and the size must arrive.
// Their handlers may wait for the host's other threads, which make and close instances
// meanwhile: those must not wait for the handlers.

#include "HostWindow.h"
#include "RawInstances.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace raw_instances;

namespace
{
// What the host's callback was asked, and on which thread.
struct HostCall
{
    int opcode;
    int index;
    Vst2::VstIntPtr value;
    std::string canDo;
    std::thread::id thread;
};

// The host's side of the effect's calls: answers as a host that takes the size (or not) and
// records each call.
struct HostCallLog
{
    std::mutex mutex;
    std::vector<HostCall> calls;
    bool takesSize = true;
    std::function<void()> onFirstSize; // the handler's own work, at the first audioMasterSizeWindow

    std::vector<HostCall> callsFrom (size_t first)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return { calls.begin() + (std::ptrdiff_t) std::min (first, calls.size()), calls.end() };
    }

    size_t size()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return calls.size();
    }
};

HostCallLog* hostCallLog = nullptr;

Vst2::VstIntPtr recordingHostCallback (Vst2::AEffect*, int opcode, int index, Vst2::VstIntPtr value, void* ptr, float)
{
    if (opcode == Vst2::audioMasterVersion)
        return 2400;

    const std::string canDo = opcode == Vst2::audioMasterCanDo && ptr != nullptr ? static_cast<const char*> (ptr) : "";

    if (opcode == Vst2::audioMasterSizeWindow && hostCallLog->onFirstSize)
        std::exchange (hostCallLog->onFirstSize, nullptr)();

    const std::lock_guard<std::mutex> lock (hostCallLog->mutex);
    hostCallLog->calls.push_back ({ opcode, index, value, canDo, std::this_thread::get_id() });

    if (opcode == Vst2::audioMasterCanDo)
        return canDo == "sizeWindow" && hostCallLog->takesSize ? 1 : 0;

    if (opcode == Vst2::audioMasterSizeWindow)
        return hostCallLog->takesSize ? 1 : 0;

    return 0;
}

enum class Resize
{
    size,            // XResizeWindow
    positionAndSize  // XMoveResizeWindow
};

// What the host's handler of the first audioMasterSizeWindow does besides answering.
enum class SizeHandler
{
    answers,
    waitsForLoader, // starts a loader thread that makes, uses and closes an instance, and joins it
                    // (a host whose handler takes a session lock its loader holds meanwhile)
    slow            // takes long (resizes the host's widgets) while a loader thread does so
};

struct HostThreadCase
{
    const char* name;
    Resize resize;
    bool hostTakesSize;
    bool pauseAfterResize;   // the UI thread makes no call for a while after each resize
    int deliveringOpcode;    // the editor call the UI thread then makes every 10 ms
    bool closeWithResizeKept; // a last resize and a pause, then effEditClose without other calls
    SizeHandler sizeHandler = SizeHandler::answers;
};

void PrintTo (const HostThreadCase& c, std::ostream* os) { *os << c.name; }

class DeliverableEditorHostThread : public testing::TestWithParam<HostThreadCase>
{
protected:
    void SetUp() override { hostCallLog = &log; }
    void TearDown() override { hostCallLog = nullptr; }

    HostCallLog log;
};

// The one child of the host's window: the editor's window, reparented there by effEditOpen.
Window findEditorWindow (Display* display, Window hostWindow)
{
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int numChildren = 0;
        Window found = 0;

        if (XQueryTree (display, hostWindow, &root, &parent, &children, &numChildren) != 0 && numChildren == 1)
            found = children[0];

        if (children != nullptr)
            XFree (children);

        if (found != 0)
            return found;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return 0;
}

std::string windowSize (Display* display, Window window)
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return "gone";

    return std::to_string (attributes.width) + " x " + std::to_string (attributes.height);
}

// Every call into the host after effEditOpen comes on the host's UI thread, also while the
// editor's window is resized from outside; the size the editor asks for (its own 220 x 350)
// arrives, or, refused, the editor's window is set back by the effect itself.
TEST_P (DeliverableEditorHostThread, CallsIntoTheHostComeOnTheUiThread)
{
    const auto& c = GetParam();
    log.takesSize = c.hostTakesSize;

    Vst2Module module;
    ASSERT_NE (module.entry, nullptr);

    HangGuard guard (c.name);
    const auto uiThread = std::this_thread::get_id();

    // The loader thread of the size handler's rows.
    std::thread loader;
    std::mutex loaderMutex;
    std::condition_variable loaderFinished;
    bool loaderStarted = false, loaderDone = false, loaderPassed = false, loaderDoneWithinHandler = false;

    const auto startLoader = [&]
    {
        loaderStarted = true;
        loader = std::thread ([&]
                              {
                                  const auto passed = useVst2Instance (module);
                                  const std::lock_guard<std::mutex> lock (loaderMutex);
                                  loaderPassed = passed;
                                  loaderDone = true;
                                  loaderFinished.notify_all();
                              });
    };

    if (c.sizeHandler == SizeHandler::waitsForLoader)
    {
        log.onFirstSize = [&]
        {
            startLoader();
            loader.join();
        };
    }
    else if (c.sizeHandler == SizeHandler::slow)
    {
        // Slow until the loader is done, for at most 20 s: a loader that waits for the handler
        // finishes only after it.
        log.onFirstSize = [&]
        {
            startLoader();
            std::unique_lock<std::mutex> lock (loaderMutex);
            loaderDoneWithinHandler = loaderFinished.wait_for (lock, std::chrono::seconds (20), [&] { return loaderDone; });
        };
    }

    auto* effect = module.entry (reinterpret_cast<Vst2::audioMasterCallback> (recordingHostCallback));
    ASSERT_NE (effect, nullptr);

    const auto dispatch = [effect] (int opcode, void* ptr = nullptr)
    {
        return effect->dispatcher (effect, opcode, 0, 0, ptr, 0.0f);
    };

    dispatch (Vst2::effOpen);

    // The host's window, on a display connection of the host's own.
    HostWindow::installHostErrorHandler();
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto hostWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 380, 350, 0, 0, 0);
    XMapWindow (display, hostWindow);
    XSync (display, False);

    Vst2::ERect* rect = nullptr;
    dispatch (Vst2::effEditGetRect, &rect);
    const auto firstCallAfterOpen = log.size();
    ASSERT_NE (dispatch (Vst2::effEditOpen, reinterpret_cast<void*> (hostWindow)), 0);

    const auto editorWindow = findEditorWindow (display, hostWindow);
    ASSERT_NE (editorWindow, 0u);

    // The UI thread's editor call every 10 ms while the condition does not hold, for at most 5 s.
    const auto callUntil = [&] (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 500 && ! condition(); ++i)
        {
            dispatch (c.deliveringOpcode, c.deliveringOpcode == Vst2::effEditGetRect ? static_cast<void*> (&rect) : nullptr);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        return condition();
    };

    const auto resize = [&] (int width, int height, bool pause)
    {
        if (c.resize == Resize::size)
            XResizeWindow (display, editorWindow, (unsigned int) width, (unsigned int) height);
        else
            XMoveResizeWindow (display, editorWindow, 10, 20, (unsigned int) width, (unsigned int) height);

        XSync (display, False);

        // Time for the effect to see the resize while the UI thread calls nothing.
        if (pause)
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
    };

    // Until the effect has made no call into the host for 200 ms. The effect's window may still
    // be on its way back to its size, and a resize that an earlier request of the effect
    // overrides asks nothing of the host.
    const auto settle = [&]
    {
        auto calls = log.size();
        auto since = std::chrono::steady_clock::now();

        callUntil ([&]
                   {
                       if (log.size() != calls)
                       {
                           calls = log.size();
                           since = std::chrono::steady_clock::now();
                       }

                       return std::chrono::steady_clock::now() - since > std::chrono::milliseconds (200);
                   });
    };

    settle();
    const std::pair<int, int> sizes[] = { { 300, 400 }, { 150, 200 }, { 400, 500 } };

    for (const auto& [width, height] : sizes)
    {
        SCOPED_TRACE (std::to_string (width) + " x " + std::to_string (height));
        resize (width, height, c.pauseAfterResize);

        EXPECT_TRUE (callUntil ([&] { return windowSize (display, editorWindow) == "220 x 350"; }))
            << "the editor's window is " << windowSize (display, editorWindow);
        settle();
    }

    if (c.closeWithResizeKept)
        resize (320, 240, true);

    dispatch (Vst2::effEditClose);
    dispatch (Vst2::effClose);
    XDestroyWindow (display, hostWindow);
    XCloseDisplay (display);

    if (c.sizeHandler != SizeHandler::answers)
    {
        ASSERT_TRUE (loaderStarted) << "the host's size handler never ran";

        if (loader.joinable())
            loader.join();

        EXPECT_TRUE (loaderPassed) << "the loader thread's instance did not work";

        if (c.sizeHandler == SizeHandler::slow)
            EXPECT_TRUE (loaderDoneWithinHandler) << "the loader thread waited for the host's size handler";
    }

    std::map<int, int> offThread; // opcode -> calls on another thread
    size_t sizeCalls = 0, sizeQuestions = 0;

    for (const auto& call : log.callsFrom (firstCallAfterOpen))
    {
        if (call.thread != uiThread)
            ++offThread[call.opcode];

        if (call.opcode == Vst2::audioMasterCanDo && call.canDo == "sizeWindow")
            ++sizeQuestions;

        if (call.opcode == Vst2::audioMasterSizeWindow)
        {
            ++sizeCalls;
            EXPECT_EQ (std::to_string (call.index) + " x " + std::to_string (call.value), "220 x 350");
        }
    }

    for (const auto& [opcode, count] : offThread)
        ADD_FAILURE() << count << " calls of audioMaster opcode " << opcode << " came on a thread that is not the host's UI thread";

    EXPECT_GE (sizeQuestions, 1u) << "the effect never asked the host about its size";

    if (c.hostTakesSize)
        EXPECT_GE (sizeCalls, 1u) << "audioMasterSizeWindow never arrived";
    else
        EXPECT_EQ (sizeCalls, 0u);
}

INSTANTIATE_TEST_SUITE_P (
    Deliverables, DeliverableEditorHostThread,
    testing::Values (
        HostThreadCase { "EditorWindowResized", Resize::size, true, false, Vst2::effEditIdle, false },
        HostThreadCase { "EditorWindowMovedAndResized", Resize::positionAndSize, true, false, Vst2::effEditIdle, false },
        HostThreadCase { "EditorResizedWithoutIdleThenIdle", Resize::size, true, true, Vst2::effEditIdle, false },
        HostThreadCase { "EditorResizedThenGetRect", Resize::size, true, true, Vst2::effEditGetRect, false },
        HostThreadCase { "EditorResizedHostRefusesSize", Resize::size, false, false, Vst2::effEditIdle, false },
        HostThreadCase { "EditorResizedThenClosed", Resize::size, true, false, Vst2::effEditIdle, true },
        HostThreadCase { "EditorResizedSizeHandlerWaitsForLoader", Resize::size, true, false, Vst2::effEditIdle, false, SizeHandler::waitsForLoader },
        HostThreadCase { "EditorResizedSizeHandlerSlow", Resize::size, true, false, Vst2::effEditIdle, false, SizeHandler::slow }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
