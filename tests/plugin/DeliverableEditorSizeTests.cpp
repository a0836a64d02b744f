// The VST3 deliverable's editor view asked for other sizes through the VST3
// interfaces, in the order a host such as Ardour uses them: the module's factory
// gives the component and its controller, the controller the view, which is
// attached to a host window and then offered the size of the host's plug-in window.

#include "HostWindow.h"
#include "HostedDeliverable.h"
#include "TestPlugFrame.h"
#include "Vst3Module.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <map>
#include <vector>

using namespace Steinberg;
using namespace raw_vst3;

namespace
{

ViewRect sizeOf (int width, int height)
{
    return { 0, 0, width, height };
}

std::string describe (const ViewRect& r)
{
    return std::to_string (r.getWidth()) + " x " + std::to_string (r.getHeight());
}

// Checks that the editor view keeps a 220 x 350 size whatever the host offers, and that it reports
// it cannot be resized.
TEST (DeliverableEditorSize, Vst3ViewKeepsTheEditorAt220By350)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);

    TUID componentId {};
    // The class id is filled in by findComponentClass; the controller class id is then asked of
    // the component it creates.
    ASSERT_TRUE (module.findComponentClass (componentId));

    TestHostApplication host;
    Released<Vst::IComponent> component;
    ASSERT_EQ (module.factory->createInstance (componentId, Vst::IComponent::iid, (void**) &component.object), kResultOk);
    // The component is initialized with the host before it is asked for its controller's class id.
    ASSERT_EQ (component->initialize (&host), kResultOk);

    TUID controllerId {};
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
    Released<Vst::IEditController> controller;
    ASSERT_EQ (module.factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller.object), kResultOk);
    ASSERT_EQ (controller->initialize (&host), kResultOk);

    // The connection points are connected in both directions, so the component and the controller
    // can send each other messages before the view is made.
    Released<Vst::IConnectionPoint> componentPoint, controllerPoint;
    ASSERT_EQ (component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint.object), kResultOk);
    ASSERT_EQ (controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint.object), kResultOk);
    componentPoint->connect (controllerPoint.object);
    controllerPoint->connect (componentPoint.object);

    {
        Released<IPlugView> view;
        view.object = controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view.object, nullptr);
        ASSERT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);

        HostWindow window;
        // The window starts at 380 x 350, the plug-in window size that the first request below
        // offers again.
        window.setSize (380, 350);
        TestPlugFrame frame;
        // The frame is set before attached(), so any resize the view asks for while opening is
        // recorded in frame.resizeRequests.
        ASSERT_EQ (view->setFrame (&frame), kResultOk);
        ASSERT_EQ (view->attached (window.getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
        testing_support::pumpMessages (200);

        ViewRect size;
        ASSERT_EQ (view->getSize (&size), kResultTrue);
        EXPECT_EQ (describe (size), "220 x 350");
        EXPECT_EQ (view->canResize(), kResultFalse);

        struct Request
        {
            const char* name;
            ViewRect rect;
        };

        // The requests are wider at the same height, taller at the same width, and smaller in both
        // dimensions.
        const Request requests[] = {
            { "Ardour's plug-in window", sizeOf (380, 350) },
            { "taller", sizeOf (220, 600) },
            { "smaller", sizeOf (150, 200) },
        };

        for (const auto& r : requests)
        {
            SCOPED_TRACE (r.name);

            // checkSizeConstraint rewrites the rectangle in place, so it works on a copy and
            // leaves r.rect unchanged for the later steps.
            auto checked = r.rect;
            EXPECT_EQ (view->checkSizeConstraint (&checked), kResultTrue);
            EXPECT_EQ (describe (checked), "220 x 350");

            auto offered = r.rect;
            EXPECT_EQ (view->onSize (&offered), kResultTrue);
            testing_support::pumpMessages (50);

            ASSERT_EQ (view->getSize (&size), kResultTrue);
            EXPECT_EQ (describe (size), "220 x 350");

            // Asking again after onSize shows that the offer did not change the constraint the
            // view applies.
            checked = r.rect;
            view->checkSizeConstraint (&checked);
            EXPECT_EQ (describe (checked), "220 x 350");
        }

        // Every resize the view asked of the frame must also be 220 x 350; with no requests this
        // loop checks nothing.
        for (const auto& request : frame.resizeRequests)
            EXPECT_EQ (describe (request), "220 x 350");

        // Teardown runs in the reverse order of setup: detach from the window, drop the frame,
        // release the view, then pump while the window and frame still exist.
        view->removed();
        view->setFrame (nullptr);
        view.object->release();
        view.object = nullptr;
        testing_support::pumpMessages (50);
    }

    // The connections are undone before terminate(), in the reverse order of setup.
    componentPoint->disconnect (controllerPoint.object);
    controllerPoint->disconnect (componentPoint.object);
    controller->terminate();
    component->terminate();
    testing_support::pumpMessages (50);
}
} // namespace
