// JUCE's Linux plug-in message thread needs the X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "AaxPlugInModule.h"
#include "AaxEffectDescription.h"

#include "plugin/LockedInitialiser.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

#if JUCE_LINUX || JUCE_BSD
 // JUCE's plug-in message thread as the VST2 and VST3 deliverables run it (plugin/JuceGuards.cmake).
 #include "GuardedLinuxMessageThread.h"
#endif

#include <algorithm>
#include <cstring>

/** One effect instance: the processor the host talks to. */
struct LinveroAaxInstance
{
    // Owning the processor here means erasing the instance from the module's list is what destroys
    // the processor.
    std::unique_ptr<juce::AudioProcessor> processor;
};

namespace
{
// JUCE_STRINGIFY turns the AAX identifier macro into the string literal that getClassFactory
// compares with strcmp.
const char* const effectIdentifier = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);

// Reached through a C function pointer in the class factory, so exceptions are caught here instead
// of escaping to the host.
LinveroAaxResult createInstanceForFactory (LinveroAaxInstance** instance)
{
    if (instance == nullptr)
        return LINVERO_AAX_ERROR_INVALID_ARGUMENT;

    try
    {
        return platform::AaxPlugInModule::getInstance().createInstance (*instance);
    }
    catch (...)
    {
        return LINVERO_AAX_ERROR_FAILED;
    }
}

LinveroAaxResult destroyInstanceForFactory (LinveroAaxInstance* instance)
{
    try
    {
        return platform::AaxPlugInModule::getInstance().destroyInstance (instance);
    }
    catch (...)
    {
        return LINVERO_AAX_ERROR_FAILED;
    }
}

// Returns nullptr for a pointer that is not among the living instances; the processor is handed
// out as an untyped pointer.
void* getAudioProcessorForFactory (LinveroAaxInstance* instance)
{
    return platform::AaxPlugInModule::getInstance().getAudioProcessor (instance);
}

// Aggregate-initialised in the order of LinveroAaxClassFactory's members; getClassFactory hands
// out the address of this one object.
const LinveroAaxClassFactory classFactory { effectIdentifier,
                                            createInstanceForFactory,
                                            destroyInstanceForFactory,
                                            getAudioProcessorForFactory };
} // namespace

namespace platform
{
/** JUCE kept running for the library, with its own message thread, as the VST2 and VST3
    deliverables run it: built and shut down under the library's initialiser lock, and the X
    display opened and closed under the process's display lock. */
class AaxPlugInModule::JuceRuntime
{
public:
    JuceRuntime() = default;

private:
   #if JUCE_LINUX || JUCE_BSD
    // On Linux and BSD the initialiser also holds JUCE's shared MessageThread, so messages are
    // dispatched on a thread of JUCE's own rather than the host's.
    linvero_guards::LockedInitialiser<juce::ScopedJuceInitialiser_GUI, juce::SharedResourcePointer<juce::MessageThread>> initialiser;
   #else
    linvero_guards::LockedInitialiser<juce::ScopedJuceInitialiser_GUI> initialiser;
   #endif

    JUCE_DECLARE_NON_COPYABLE (JuceRuntime)
};

//==============================================================================
AaxPlugInModule& AaxPlugInModule::getInstance()
{
    // A function-local static is built on its first call, with initialisation safe across threads,
    // and destroyed at library unload, which runs the destructor below.
    static AaxPlugInModule module;
    return module;
}

AaxPlugInModule::AaxPlugInModule() = default;

AaxPlugInModule::~AaxPlugInModule()
{
    // Reached when the library is unloaded. JUCE must not be shut down from
    // here, so whatever a host left running is abandoned rather than destroyed.
    if (runtime != nullptr)
    {
        for (auto& instance : instances)
            instance.release();

        description.release();
        runtime.release();
    }
}

//==============================================================================
LinveroAaxResult AaxPlugInModule::startup()
{
    const std::lock_guard<std::mutex> sl (lock);

    // Post-increment lets only the first of nested startups build the runtime: startup, startup,
    // shutdown leaves the count at 1 and the runtime alive.
    if (numStartups++ == 0)
        runtime = std::make_unique<JuceRuntime>();

    return LINVERO_AAX_OK;
}

LinveroAaxResult AaxPlugInModule::shutdown()
{
    const std::lock_guard<std::mutex> sl (lock);

    if (numStartups == 0)
        return LINVERO_AAX_ERROR_NOT_STARTED;

    // Only the shutdown that would take the count to zero is refused while instances live; an
    // earlier nested one just decrements.
    if (numStartups == 1 && ! instances.empty())
        return LINVERO_AAX_ERROR_BUSY;

    if (--numStartups == 0)
    {
        // Dropping the description with the runtime makes the next startup's first getDescription
        // or getComponent rebuild it.
        description.reset();
        runtime.reset();
    }

    return LINVERO_AAX_OK;
}

LinveroAaxResult AaxPlugInModule::canUnloadNow() const
{
    const std::lock_guard<std::mutex> sl (lock);
    // LINVERO_AAX_FALSE is a separate value from the error codes, so "instances still alive"
    // cannot be confused with a failure.
    return instances.empty() ? LINVERO_AAX_OK : LINVERO_AAX_FALSE;
}

//==============================================================================
LinveroAaxResult AaxPlugInModule::getDescription (const LinveroAaxDescription*& result)
{
    const std::lock_guard<std::mutex> sl (lock);
    // Built under the module lock, so two threads asking at once cannot both create the
    // description.
    const auto built = buildDescription();

    if (built == LINVERO_AAX_OK)
        result = &description->getDescription();

    return built;
}

LinveroAaxResult AaxPlugInModule::getComponent (uint32_t index, const LinveroAaxComponent*& result)
{
    const std::lock_guard<std::mutex> sl (lock);
    const auto built = buildDescription();

    if (built != LINVERO_AAX_OK)
        return built;

    const auto& desc = description->getDescription();

    // An index equal to numComponents is already out of range, e.g. with 3 components, indices 0
    // to 2 succeed and 3 is not found.
    if (index >= (uint32_t) desc.numComponents)
        return LINVERO_AAX_ERROR_NOT_FOUND;

    // Points into the description's component array, valid until the last shutdown resets the
    // description.
    result = desc.components + index;
    return LINVERO_AAX_OK;
}

LinveroAaxResult AaxPlugInModule::getClassFactory (const char* identifier, const LinveroAaxClassFactory*& result)
{
    const std::lock_guard<std::mutex> sl (lock);

    // A factory is handed out only while the runtime exists, so create and destroy calls have JUCE
    // running.
    if (runtime == nullptr)
        return LINVERO_AAX_ERROR_NOT_STARTED;

    if (identifier == nullptr || std::strcmp (identifier, effectIdentifier) != 0)
        return LINVERO_AAX_ERROR_NOT_FOUND;

    result = &classFactory;
    return LINVERO_AAX_OK;
}

LinveroAaxResult AaxPlugInModule::buildDescription()
{
    if (runtime == nullptr)
        return LINVERO_AAX_ERROR_NOT_STARTED;

    if (description == nullptr)
    {
        // The temporary processor is declared after the lock, so it is destroyed first, while the
        // message manager is still locked.
        const juce::MessageManagerLock mmLock;
        const auto processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_AAX);

        if (processor == nullptr)
            return LINVERO_AAX_ERROR_FAILED;

        description = std::make_unique<AaxEffectDescription> (*processor);
    }

    return LINVERO_AAX_OK;
}

//==============================================================================
LinveroAaxResult AaxPlugInModule::createInstance (LinveroAaxInstance*& result)
{
    const std::lock_guard<std::mutex> sl (lock);

    if (runtime == nullptr)
        return LINVERO_AAX_ERROR_NOT_STARTED;

    auto instance = std::make_unique<LinveroAaxInstance>();

    {
        const juce::MessageManagerLock mmLock;
        // The message manager lock covers only the processor's construction; the module lock is
        // still held throughout.
        instance->processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_AAX);
    }

    // On failure the new instance goes out of scope unlisted, so nothing is left in instances.
    if (instance->processor == nullptr)
        return LINVERO_AAX_ERROR_FAILED;

    instances.push_back (std::move (instance));
    // The vector holds unique_ptrs, so reallocation on later push_backs moves the pointers and the
    // address given to the host stays valid.
    result = instances.back().get();
    return LINVERO_AAX_OK;
}

LinveroAaxResult AaxPlugInModule::destroyInstance (LinveroAaxInstance* instance)
{
    const std::lock_guard<std::mutex> sl (lock);

    const auto found = std::find_if (instances.begin(), instances.end(), [instance] (const auto& i)
                                     { return i.get() == instance; });

    // An unknown or already destroyed pointer is rejected without being dereferenced, so a second
    // destroy of the same instance fails instead of freeing twice.
    if (found == instances.end())
        return LINVERO_AAX_ERROR_INVALID_ARGUMENT;

    // Taken out of the list first, then destroyed with the message manager locked, while the
    // module lock is still held.
    auto owned = std::move (*found);
    instances.erase (found);

    const juce::MessageManagerLock mmLock;
    owned.reset();
    return LINVERO_AAX_OK;
}

juce::AudioProcessor* AaxPlugInModule::getAudioProcessor (LinveroAaxInstance* instance) const
{
    const std::lock_guard<std::mutex> sl (lock);

    // The pointer is compared before it is dereferenced, so a stale one yields nullptr.
    for (const auto& i : instances)
        if (i.get() == instance)
            return i->processor.get();

    return nullptr;
}
} // namespace platform
