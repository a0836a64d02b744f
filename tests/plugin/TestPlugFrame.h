#pragma once

#include "Vst3Module.h"

#include <pluginterfaces/gui/iplugview.h>

#include <algorithm>
#include <map>
#include <vector>

namespace raw_vst3
{
/**
    The host's frame around the view, with the run loop through which a Linux
    host serves the plug-in's file descriptors on its own message thread, or
    without one (the plug-in's own thread then serves them, as for a host that
    offers none).
    Confirms every resize request of the view with onSize, as the VST3 workflow asks.

    Threads: the host's message thread.
*/
class TestPlugFrame : public IPlugFrame,
                      public Linux::IRunLoop
{
public:
    explicit TestPlugFrame (bool offersRunLoopIn = true) : offersRunLoop (offersRunLoopIn) {}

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

        if (offersRunLoop && sameIid (iid, Linux::IRunLoop::iid))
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
    const bool offersRunLoop;
    std::map<int, std::vector<Linux::IEventHandler*>> handlers;
};
} // namespace raw_vst3
