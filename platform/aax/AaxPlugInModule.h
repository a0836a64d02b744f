#pragma once

#include "AaxDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>
#include <vector>

namespace platform
{
class AaxEffectDescription;

/**
    The state behind the AAX entry points: JUCE's start-up and message thread,
    the effect description, and the living instances.

    Instances are created as JUCE's AAX wrapper creates them (wrapper type AAX)
    with the message manager locked, and destroyed the same way. Shutting down
    is refused while instances are alive.

    Threads: any; the methods are serialised by the module's lock.
*/
class AaxPlugInModule
{
public:
    /** The one module of the library. */
    static AaxPlugInModule& getInstance();

    /** Starts JUCE and the message thread; calls nest. */
    LinveroAaxResult startup();
    /** Undoes one startup; refused while instances are alive. */
    LinveroAaxResult shutdown();
    /** LINVERO_AAX_OK when no instance is alive, otherwise LINVERO_AAX_FALSE. */
    LinveroAaxResult canUnloadNow() const;

    /** The effect description, built on first use. */
    LinveroAaxResult getDescription (const LinveroAaxDescription*& result);
    /** One component of the description. */
    LinveroAaxResult getComponent (uint32_t index, const LinveroAaxComponent*& result);
    /** The class factory of the effect with the given identifier. */
    LinveroAaxResult getClassFactory (const char* effectIdentifier, const LinveroAaxClassFactory*& result);

    /** Creates a processor instance for AAX. */
    LinveroAaxResult createInstance (LinveroAaxInstance*& result);
    /** Destroys an instance made by createInstance. */
    LinveroAaxResult destroyInstance (LinveroAaxInstance* instance);
    /** The processor of a living instance, or nullptr. */
    juce::AudioProcessor* getAudioProcessor (LinveroAaxInstance* instance) const;

private:
    class JuceRuntime;

    AaxPlugInModule();
    ~AaxPlugInModule();

    LinveroAaxResult buildDescription();

    mutable std::mutex lock;
    int numStartups = 0;
    std::unique_ptr<JuceRuntime> runtime;
    std::unique_ptr<AaxEffectDescription> description;
    std::vector<std::unique_ptr<LinveroAaxInstance>> instances;

    JUCE_DECLARE_NON_COPYABLE (AaxPlugInModule)
};
} // namespace platform
