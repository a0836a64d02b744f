#pragma once

/*
    The AAX deliverable's own entry interface, used where no AAX SDK is present.

    A host loads the library, calls ACFStartup, reads the effect description
    with ACFRegisterPlugin (and single components with ACFRegisterComponent),
    creates and destroys instances through the class factory from
    ACFGetClassFactory, asks ACFCanUnloadNow whether any instance is still
    alive, and calls ACFShutdown before it unloads the library.

    The description and components stay valid until the library's last
    ACFShutdown; the class factory stays valid until the library is unloaded.

    Threads: every entry point may be called from any thread; the library
    serialises them. The library runs its own message thread while it is
    started.
*/

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef LINVERO_AAX_API
 #define LINVERO_AAX_API
#endif

/** The version of this interface, reported by ACFGetSDKVersion. */
#define LINVERO_AAX_INTERFACE_VERSION ((uint64_t) 1)

/* Results of the entry points and factory functions. */
typedef int32_t LinveroAaxResult;

#define LINVERO_AAX_OK 0
#define LINVERO_AAX_FALSE 1 /* ACFCanUnloadNow: instances are alive */
#define LINVERO_AAX_ERROR_INVALID_ARGUMENT (-1)
#define LINVERO_AAX_ERROR_NOT_STARTED (-2)
#define LINVERO_AAX_ERROR_BUSY (-3) /* ACFShutdown: instances are alive */
#define LINVERO_AAX_ERROR_NOT_FOUND (-4)
#define LINVERO_AAX_ERROR_FAILED (-5)

/*
    A stem format packs a layout index and a channel count: (index << 16) | channels.
    The indices follow the order of the formats offered: 0 mono, 1 stereo, 2 LCR,
    3 LCRS, 4 quadraphonic, 5 5.0, 6 5.1, 7 6.0, 8 6.1, 9 7.0 SDDS, 10 7.1 SDDS,
    11 7.0, 12 7.1; the later three-dimensional and ambisonic formats (index above
    12) are offered only to hosts that announce them, which this interface cannot.
*/
#define LINVERO_AAX_STEM_FORMAT(index, channels) \
    ((uint32_t) ((((uint32_t) (uint16_t) (index)) << 16) | (((uint32_t) (channels)) & 0xffffu)))
#define LINVERO_AAX_STEM_FORMAT_INDEX(format) ((int16_t) (((uint32_t) (format)) >> 16))
#define LINVERO_AAX_STEM_FORMAT_CHANNEL_COUNT(format) ((uint16_t) (((uint32_t) (format)) & 0xffffu))

/** The stem format of a side without audio. */
#define LINVERO_AAX_STEM_FORMAT_NONE LINVERO_AAX_STEM_FORMAT (-100, 0)

/** One component of the effect: a usable pair of input and output stem formats. */
typedef struct LinveroAaxComponent
{
    uint32_t inputStemFormat;
    uint32_t outputStemFormat;
    uint32_t manufacturerId; /* four characters, the first in the most significant byte */
    uint32_t productId;
    int32_t canBypass; /* 1 or 0 */
    int32_t multiMonoSupported; /* 1 or 0 */
    uint32_t plugInIdNative;
    uint32_t plugInIdAudioSuite; /* 0 when no AudioSuite variant is registered */
} LinveroAaxComponent;

/** The description of the package and its one effect. */
typedef struct LinveroAaxDescription
{
    const char* effectIdentifier;
    const char* manufacturerName;
    const char* const* packageNames;
    int32_t numPackageNames;
    uint32_t packageVersion;
    const char* const* effectNames;
    int32_t numEffectNames;
    uint32_t category;
    const LinveroAaxComponent* components;
    int32_t numComponents;
} LinveroAaxDescription;

/** One instance of the effect; opaque to the host. */
typedef struct LinveroAaxInstance LinveroAaxInstance;

/** Creates and destroys instances of the effect. */
typedef struct LinveroAaxClassFactory
{
    const char* effectIdentifier;

    /** Creates an instance; on success *instance is set. */
    LinveroAaxResult (*createInstance) (LinveroAaxInstance** instance);

    /** Destroys an instance made by createInstance; any other pointer is refused. */
    LinveroAaxResult (*destroyInstance) (LinveroAaxInstance* instance);

    /** The instance's juce::AudioProcessor (only usable by code built against the
        same JUCE version), or a null pointer for an unknown instance. */
    void* (*getAudioProcessor) (LinveroAaxInstance* instance);
} LinveroAaxClassFactory;

/* The entry points. The host argument is not used and may be a null pointer. */
LINVERO_AAX_API LinveroAaxResult ACFStartup (void* host);
LINVERO_AAX_API LinveroAaxResult ACFShutdown (void* host);
LINVERO_AAX_API LinveroAaxResult ACFCanUnloadNow (void* host);
LINVERO_AAX_API LinveroAaxResult ACFGetSDKVersion (uint64_t* version);
LINVERO_AAX_API LinveroAaxResult ACFRegisterPlugin (void* host, const LinveroAaxDescription** description);
LINVERO_AAX_API LinveroAaxResult ACFRegisterComponent (void* host, uint32_t index, const LinveroAaxComponent** component);
LINVERO_AAX_API LinveroAaxResult ACFGetClassFactory (void* host, const char* effectIdentifier, const LinveroAaxClassFactory** factory);

/* Pointer types for looking the entry points up in a loaded library. */
typedef LinveroAaxResult (*LinveroAaxStartupFunction) (void*);
typedef LinveroAaxResult (*LinveroAaxShutdownFunction) (void*);
typedef LinveroAaxResult (*LinveroAaxCanUnloadNowFunction) (void*);
typedef LinveroAaxResult (*LinveroAaxGetSDKVersionFunction) (uint64_t*);
typedef LinveroAaxResult (*LinveroAaxRegisterPluginFunction) (void*, const LinveroAaxDescription**);
typedef LinveroAaxResult (*LinveroAaxRegisterComponentFunction) (void*, uint32_t, const LinveroAaxComponent**);
typedef LinveroAaxResult (*LinveroAaxGetClassFactoryFunction) (void*, const char*, const LinveroAaxClassFactory**);

#ifdef __cplusplus
}
#endif
