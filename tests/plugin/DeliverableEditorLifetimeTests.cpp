// What hosts do around editors, straight through the modules' interfaces: the VST3
// instance's parts released in any order, a VST3 view removed from its frame but kept,
// a VST3 view opened and closed again while the plug-in's message thread is busy, a VST3
// view asked for before the controller has a processor, and a
// VST2 editor open on the host's UI thread while its loader thread makes instances.

#include "HostWindow.h"
#include "RawInstances.h"
#include "TestPlugFrame.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <malloc.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace raw_vst3;
using namespace raw_instances;

namespace
{
enum class Step
{
    activate,
    disconnect,
    terminateComponent,
    releaseComponent,
    terminateController,
    releaseController,
    releaseView
};

struct ReleaseOrder
{
    const char* name;
    bool withView; // made by the controller right after the connection
    std::vector<Step> steps;
};

void PrintTo (const ReleaseOrder& order, std::ostream* os) { *os << order.name; }

class DeliverableVst3ReleaseOrder : public testing::TestWithParam<ReleaseOrder>
{
protected:
    // Freed memory is overwritten at once, so that a use after it was freed reads junk in
    // every build (the AddressSanitizer build reports it by itself).
    void SetUp() override { mallopt (M_PERTURB, 0xa5); }
    void TearDown() override { mallopt (M_PERTURB, 0); }
};

// Every order ends with every part released; what was freed is never used again and no
// JUCE assertion fails (the AddressSanitizer build is a debug build that stops at one).
TEST_P (DeliverableVst3ReleaseOrder, FreesEachPartOnceAndUsesNoneAfterwards)
{
    const auto& order = GetParam();

    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);

    Vst3Parts parts (module);
    ASSERT_TRUE (parts.made);

    IPlugView* view = nullptr;

    if (order.withView)
    {
        view = parts.controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
    }

    HangGuard guard (order.name);

    for (const auto step : order.steps)
    {
        switch (step)
        {
            case Step::activate:            EXPECT_EQ (parts.component->setActive (true), kResultOk); break;
            case Step::disconnect:          parts.disconnect(); break;
            case Step::terminateComponent:  parts.component->terminate(); break;
            case Step::releaseComponent:    parts.releaseComponent(); break;
            case Step::terminateController: parts.controller->terminate(); break;
            case Step::releaseController:   parts.releaseController(); break;
            case Step::releaseView:         view->release(); view = nullptr; break;
        }
    }

    EXPECT_EQ (parts.component, nullptr);
    EXPECT_EQ (parts.controller, nullptr);
    EXPECT_EQ (view, nullptr);
}

using S = Step;

// Rows with a view make an editor: their names hold "Editor", which the AddressSanitizer
// build leaves out with the other editor tests.
INSTANTIATE_TEST_SUITE_P (
    Deliverables, DeliverableVst3ReleaseOrder,
    testing::Values (
        ReleaseOrder { "ControllerFirst", false,
                       { S::disconnect, S::terminateController, S::releaseController, S::terminateComponent, S::releaseComponent } },
        ReleaseOrder { "ComponentFirstTerminated", false,
                       { S::disconnect, S::terminateComponent, S::releaseComponent, S::terminateController, S::releaseController } },
        ReleaseOrder { "ComponentFirstNotTerminated", false,
                       { S::disconnect, S::releaseComponent, S::releaseController } },
        ReleaseOrder { "ComponentFirstWhileActive", false,
                       { S::activate, S::disconnect, S::releaseComponent, S::terminateController, S::releaseController } },
        ReleaseOrder { "EditorViewLastComponentFirst", true,
                       { S::disconnect, S::terminateComponent, S::releaseComponent, S::terminateController, S::releaseController, S::releaseView } },
        ReleaseOrder { "EditorViewLastControllerFirst", true,
                       { S::disconnect, S::terminateController, S::releaseController, S::terminateComponent, S::releaseComponent, S::releaseView } },
        ReleaseOrder { "EditorViewLastWhileActive", true,
                       { S::activate, S::disconnect, S::releaseComponent, S::terminateController, S::releaseController, S::releaseView } }),
    [] (const auto& info) { return std::string (info.param.name); });

// On a loader thread, makes, uses and deletes one VST3 instance while this thread, the host's
// UI thread, keeps serving its run loop; true when the instance worked.
bool useVst3InstanceOnLoaderThread (Vst3Module& module, const char* what)
{
    TUID componentId {};

    if (! module.findComponentClass (componentId))
        return false;

    HangGuard guard (what);
    std::atomic<bool> done { false };
    bool passed = false;

    std::thread loader ([&]
                        {
                            passed = useVst3Instance (*module.factory, componentId);
                            done = true;
                        });

    while (! done)
        testing_support::pumpMessages (5);

    loader.join();
    return passed;
}

// A host's view attached to its frame (which offers the run loop through which the host's UI
// thread serves the plug-in), removed, and kept for later: the plug-in goes on dispatching its
// messages without the host's run loop, and the view can be attached again.
TEST (DeliverableEditorRunLoop, ViewRemovedButKeptLeavesMessagesRunning)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);

    Vst3Parts parts (module);
    ASSERT_TRUE (parts.made);

    IPlugView* view = parts.controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (view, nullptr);

    HostWindow window;
    window.setSize (380, 350);
    TestPlugFrame frame;
    ASSERT_EQ (view->setFrame (&frame), kResultOk);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "attached once" : "attached again");

        ASSERT_EQ (view->attached (window.getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
        testing_support::pumpMessages (100);
        EXPECT_TRUE (useVst3InstanceOnLoaderThread (module, "a VST3 instance made while the view is attached"));

        ASSERT_EQ (view->removed(), kResultOk);
        testing_support::pumpMessages (50);
        EXPECT_TRUE (useVst3InstanceOnLoaderThread (module, "a VST3 instance made after the view was removed"));
    }

    view->setFrame (nullptr);
    view->release();
    parts.disconnect();
    parts.controller->terminate();
    parts.component->terminate();
    parts.releaseController();
    parts.releaseComponent();
}

struct ViewFrame
{
    const char* name;
    bool offersRunLoop;
};

void PrintTo (const ViewFrame& frame, std::ostream* os) { *os << frame.name; }

class DeliverableVst3ViewCalls : public testing::TestWithParam<ViewFrame> {};

// The host's UI thread (this thread) opens the view of one instance, asks its size, offers it
// one and closes it, several times, while the plug-in's message thread is busy: another
// instance's editor stays open on a frame without a run loop, and (without a run loop) a loader
// thread makes and uses instances. Where the frame offers no run loop, the plug-in's thread
// dispatches the editors' X events, timers and messages meanwhile (ThreadSanitizer reports any
// of the view's calls that touches JUCE's windows along with it); where it offers one, each
// attach hands JUCE's messages to this thread and each removal hands them back, which must not
// hang. No loader runs then: JUCE's handover writes the message thread's id while another
// thread's MessageManagerLock reads it (JUCE's own, left as it is; VST3 asks hosts to make
// instances on the UI thread).
TEST_P (DeliverableVst3ViewCalls, ViewOpenedAndClosedWhileThePluginThreadIsBusy)
{
    const auto& row = GetParam();

    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);

    TUID componentId {};
    ASSERT_TRUE (module.findComponentClass (componentId));

    Vst3Parts parts (module), other (module);
    ASSERT_TRUE (parts.made);
    ASSERT_TRUE (other.made);

    HangGuard guard (row.name);

    HostWindow otherWindow;
    otherWindow.setSize (380, 350);
    TestPlugFrame otherFrame (false);
    IPlugView* otherView = other.controller->createView (Vst::ViewType::kEditor);
    ASSERT_NE (otherView, nullptr);
    ASSERT_EQ (otherView->setFrame (&otherFrame), kResultOk);
    ASSERT_EQ (otherView->attached (otherWindow.getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultTrue);

    std::atomic<bool> loading { ! row.offersRunLoop }, loaderDone { false };
    std::atomic<int> failedInstances { 0 };
    std::thread loader ([&]
                        {
                            while (loading)
                                if (! useVst3Instance (*module.factory, componentId))
                                    ++failedInstances;

                            loaderDone = true;
                        });

    HostWindow window;
    window.setSize (380, 350);
    TestPlugFrame frame (row.offersRunLoop);

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        IPlugView* view = parts.controller->createView (Vst::ViewType::kEditor);
        EXPECT_NE (view, nullptr);

        if (view == nullptr)
            break;

        EXPECT_EQ (view->setFrame (&frame), kResultOk);
        EXPECT_EQ (view->attached (window.getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
        testing_support::pumpMessages (30);

        ViewRect size;
        EXPECT_EQ (view->getSize (&size), kResultTrue);
        EXPECT_EQ (size.getWidth(), 220);
        EXPECT_EQ (size.getHeight(), 350);

        ViewRect offered { 0, 0, 380, 350 };
        EXPECT_EQ (view->onSize (&offered), kResultTrue);
        testing_support::pumpMessages (30);

        EXPECT_EQ (view->removed(), kResultOk);
        view->setFrame (nullptr);
        view->release();
        testing_support::pumpMessages (10);
    }

    loading = false;

    while (! loaderDone)
        testing_support::pumpMessages (5);

    loader.join();
    EXPECT_EQ (failedInstances, 0);

    otherView->removed();
    otherView->setFrame (nullptr);
    otherView->release();

    for (auto* instance : { &parts, &other })
    {
        instance->disconnect();
        instance->controller->terminate();
        instance->component->terminate();
        instance->releaseController();
        instance->releaseComponent();
    }
}

// The rows open an editor: their names hold "Editor" (see the release orders above).
INSTANTIATE_TEST_SUITE_P (
    Deliverables, DeliverableVst3ViewCalls,
    testing::Values (ViewFrame { "EditorFrameWithoutRunLoop", false },
                     ViewFrame { "EditorFrameWithRunLoop", true }),
    [] (const auto& info) { return std::string (info.param.name); });

struct EarlyView
{
    const char* name;
    bool releaseFactory; // before the view is asked for
};

void PrintTo (const EarlyView& row, std::ostream* os) { *os << row.name; }

class DeliverableVst3ViewBeforeProcessor : public testing::TestWithParam<EarlyView> {};

// A host asks a controller for its view before any component is made or connected: the
// controller has no processor, so no editor, and the module may have no message thread yet.
// It answers no view at once.
TEST_P (DeliverableVst3ViewBeforeProcessor, AnswersNoViewAtOnce)
{
    const auto& row = GetParam();

    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);

    TUID controllerId {};
    ASSERT_TRUE (module.findClass (kVstComponentControllerClass, controllerId));

    TestHostApplication host;
    Vst::IEditController* controller = nullptr;
    ASSERT_EQ (module.factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller), kResultOk);
    ASSERT_EQ (controller->initialize (&host), kResultOk);

    if (row.releaseFactory)
    {
        module.factory->release();
        module.factory = nullptr;
    }

    {
        HangGuard guard (row.name, std::chrono::seconds (30));
        IPlugView* view = controller->createView (Vst::ViewType::kEditor);
        EXPECT_EQ (view, nullptr);

        if (view != nullptr)
            view->release();
    }

    controller->terminate();
    controller->release();
}

INSTANTIATE_TEST_SUITE_P (
    Deliverables, DeliverableVst3ViewBeforeProcessor,
    testing::Values (EarlyView { "FactoryKept", false },
                     EarlyView { "FactoryReleased", true }),
    [] (const auto& info) { return std::string (info.param.name); });

// The host's UI thread opens a VST2 editor and then waits, without idle calls, for its loader
// thread, which makes, uses and closes another instance (a project or track template loading).
TEST (DeliverableEditorLoader, Vst2InstanceMadeAndClosedWhileTheUiThreadWaits)
{
    Vst2Module module;
    ASSERT_NE (module.entry, nullptr);

    auto* effect = module.entry (reinterpret_cast<Vst2::audioMasterCallback> (hostCallback));
    ASSERT_NE (effect, nullptr);

    const auto dispatch = [effect] (int opcode, Vst2::VstIntPtr value, void* ptr)
    {
        return effect->dispatcher (effect, opcode, 0, value, ptr, 0.0f);
    };

    dispatch (Vst2::effOpen, 0, nullptr);

    HostWindow window;
    window.setSize (380, 350);
    ASSERT_NE (dispatch (Vst2::effEditOpen, 0, window.getWindowHandle()), 0);

    for (int i = 0; i < 5; ++i)
    {
        dispatch (Vst2::effEditIdle, 0, nullptr);
        testing_support::pumpMessages (20);
    }

    {
        HangGuard guard ("a VST2 instance made while the UI thread waits");
        bool passed = false;
        std::thread loader ([&] { passed = useVst2Instance (module); });
        loader.join();
        EXPECT_TRUE (passed);
    }

    dispatch (Vst2::effEditIdle, 0, nullptr);
    dispatch (Vst2::effEditClose, 0, nullptr);
    dispatch (Vst2::effClose, 0, nullptr);
}
} // namespace
