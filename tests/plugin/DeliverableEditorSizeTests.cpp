// The VST3 deliverable's editor view asked for other sizes through the VST3
// interfaces, in the order a host such as Ardour uses them: the module's factory
// gives the component and its controller, the controller the view, which is
// attached to a host window and then offered the size of the host's plug-in window.

#include "HostWindow.h"
#include "HostedDeliverable.h"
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

/**
    The host's frame around the view, with the run loop through which a Linux
    host serves the plug-in's file descriptors on its own message thread.
    Confirms every resize request of the view with onSize, as the VST3 workflow asks.
*/
class TestPlugFrame : public IPlugFrame,
                      public Linux::IRunLoop
{
public:
    ~TestPlugFrame()
    {
        for (const auto& entry : handlers)
            juce::LinuxEventLoop::unregisterFdCallback (entry.first);
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;

        resizeRequests.push_back (*newSize);
        return view->onSize (newSize);
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;

        auto& forFd = handlers[fd];

        if (forFd.empty())
            juce::LinuxEventLoop::registerFdCallback (fd, [this] (int descriptor)
                                                      {
                                                          for (auto* h : std::vector<Linux::IEventHandler*> (handlers[descriptor]))
                                                              h->onFDIsSet (descriptor);
                                                      });

        forFd.push_back (handler);
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        for (auto it = handlers.begin(); it != handlers.end();)
        {
            auto& forFd = it->second;
            forFd.erase (std::remove (forFd.begin(), forFd.end(), handler), forFd.end());

            if (forFd.empty())
            {
                juce::LinuxEventLoop::unregisterFdCallback (it->first);
                it = handlers.erase (it);
            }
            else
            {
                ++it;
            }
        }

        return kResultTrue;
    }

    // JUCE's wrapper serves its file descriptors only; it asks for no timer.
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override { return kNotImplemented; }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override { return kNotImplemented; }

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

    std::vector<ViewRect> resizeRequests;

private:
    std::map<int, std::vector<Linux::IEventHandler*>> handlers;
};


ViewRect sizeOf (int width, int height)
{
    return { 0, 0, width, height };
}

std::string describe (const ViewRect& r)
{
    return std::to_string (r.getWidth()) + " x " + std::to_string (r.getHeight());
}

TEST (DeliverableEditorSize, Vst3ViewKeepsTheEditorAt220By350)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);

    TUID componentId {};
    ASSERT_TRUE (module.findComponentClass (componentId));

    TestHostApplication host;
    Released<Vst::IComponent> component;
    ASSERT_EQ (module.factory->createInstance (componentId, Vst::IComponent::iid, (void**) &component.object), kResultOk);
    ASSERT_EQ (component->initialize (&host), kResultOk);

    TUID controllerId {};
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
    Released<Vst::IEditController> controller;
    ASSERT_EQ (module.factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller.object), kResultOk);
    ASSERT_EQ (controller->initialize (&host), kResultOk);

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
        window.setSize (380, 350);
        TestPlugFrame frame;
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

        const Request requests[] = {
            { "Ardour's plug-in window", sizeOf (380, 350) },
            { "taller", sizeOf (220, 600) },
            { "smaller", sizeOf (150, 200) },
        };

        for (const auto& r : requests)
        {
            SCOPED_TRACE (r.name);

            auto checked = r.rect;
            EXPECT_EQ (view->checkSizeConstraint (&checked), kResultTrue);
            EXPECT_EQ (describe (checked), "220 x 350");

            auto offered = r.rect;
            EXPECT_EQ (view->onSize (&offered), kResultTrue);
            testing_support::pumpMessages (50);

            ASSERT_EQ (view->getSize (&size), kResultTrue);
            EXPECT_EQ (describe (size), "220 x 350");

            checked = r.rect;
            view->checkSizeConstraint (&checked);
            EXPECT_EQ (describe (checked), "220 x 350");
        }

        for (const auto& request : frame.resizeRequests)
            EXPECT_EQ (describe (request), "220 x 350");

        view->removed();
        view->setFrame (nullptr);
        view.object->release();
        view.object = nullptr;
        testing_support::pumpMessages (50);
    }

    componentPoint->disconnect (controllerPoint.object);
    controllerPoint->disconnect (componentPoint.object);
    controller->terminate();
    component->terminate();
    testing_support::pumpMessages (50);
}
} // namespace
