#pragma once

// What a Linux VST3 host needs to talk to the VST3 deliverable through its module
// and factory, without JUCE's hosting code in between.

#include "HostedDeliverable.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <dlfcn.h>

#include <cstring>

namespace raw_vst3
{
using namespace Steinberg;

inline bool sameIid (const TUID a, const TUID b)
{
    return FUnknownPrivate::iidEqual (a, b);
}

/** The host application handed to the component and the controller. */
class TestHostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const juce::String hostName ("Linvero test host");
        juce::zeromem (name, sizeof (Vst::String128));
        hostName.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (name), sizeof (Vst::String128));
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (sameIid (iid, FUnknown::iid) || sameIid (iid, Vst::IHostApplication::iid))
        {
            *obj = static_cast<Vst::IHostApplication*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Lives on the test's stack, longer than every plug-in object that holds it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

/** Releases a VST3 object when it goes. */
template <typename Interface>
struct Released
{
    ~Released()
    {
        if (object != nullptr)
            object->release();
    }

    Interface* operator->() const { return object; }
    Interface* object = nullptr;
};


/** The VST3 bundle's module, entered and left as a Linux host does. */
class Vst3Module
{
public:
    Vst3Module() : Vst3Module (HostedDeliverable::getDeliverableFile (HostedDeliverable::Format::vst3)) {}

    /** The module of the bundle given, e.g. a copy of the deliverable. */
    explicit Vst3Module (const juce::File& bundle)
    {
        const auto binary = bundle.getChildFile ("Contents/x86_64-linux/" + bundle.getFileNameWithoutExtension() + ".so");
        handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        if (auto* entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")))
            entered = entry (handle);

        if (auto* getFactory = reinterpret_cast<IPluginFactory* (PLUGIN_API*) ()> (dlsym (handle, "GetPluginFactory")))
            factory = getFactory();
    }

    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();

        if (entered)
            if (auto* exitModule = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exitModule();

        if (handle != nullptr)
            dlclose (handle);
    }

    /** The class id of the audio component (the first class of kVstAudioEffectClass); false when there is none. */
    bool findComponentClass (TUID componentId) const
    {
        return findClass (kVstAudioEffectClass, componentId);
    }

    /** The class id of the first class of the category; false when there is none. */
    bool findClass (const char* category, TUID classId) const
    {
        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            PClassInfo info;

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0)
            {
                std::memcpy (classId, info.cid, sizeof (TUID));
                return true;
            }
        }

        return false;
    }

    IPluginFactory* factory = nullptr;

private:
    void* handle = nullptr;
    bool entered = false;
};
} // namespace raw_vst3
