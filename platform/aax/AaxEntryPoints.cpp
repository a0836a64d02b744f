// The library's exported entry points; everything else stays hidden.
#if defined(_MSC_VER)
 #define LINVERO_AAX_API __declspec (dllexport)
#else
 #define LINVERO_AAX_API __attribute__ ((visibility ("default")))
#endif

#include "AaxDescription.h"
#include "AaxPlugInModule.h"

namespace
{
platform::AaxPlugInModule& getModule() { return platform::AaxPlugInModule::getInstance(); }

// callSafely turns any exception thrown by the module into LINVERO_AAX_ERROR_FAILED, so no
// exception leaves through the C entry points into the host.
template <typename Function>
LinveroAaxResult callSafely (Function&& function) noexcept
{
    try
    {
        return function();
    }
    catch (...)
    {
        return LINVERO_AAX_ERROR_FAILED;
    }
}
} // namespace

// C linkage keeps these names unmangled, so they can be looked up by their plain names in the
// library.
extern "C"
{
LinveroAaxResult ACFStartup (void*)
{
    return callSafely ([] { return getModule().startup(); });
}

LinveroAaxResult ACFShutdown (void*)
{
    return callSafely ([] { return getModule().shutdown(); });
}

LinveroAaxResult ACFCanUnloadNow (void*)
{
    return callSafely ([] { return getModule().canUnloadNow(); });
}

// No module call is made here, so the version can be read before ACFStartup and without the
// exception wrapper.
LinveroAaxResult ACFGetSDKVersion (uint64_t* version)
{
    if (version == nullptr)
        return LINVERO_AAX_ERROR_INVALID_ARGUMENT;

    *version = LINVERO_AAX_INTERFACE_VERSION;
    return LINVERO_AAX_OK;
}

// The out-pointer is checked before the lambda dereferences it; *description is written only when
// the module reports LINVERO_AAX_OK.
LinveroAaxResult ACFRegisterPlugin (void*, const LinveroAaxDescription** description)
{
    if (description == nullptr)
        return LINVERO_AAX_ERROR_INVALID_ARGUMENT;

    return callSafely ([description] { return getModule().getDescription (*description); });
}

// An index at or past the component count comes back from the module as
// LINVERO_AAX_ERROR_NOT_FOUND, leaving *component unwritten.
LinveroAaxResult ACFRegisterComponent (void*, uint32_t index, const LinveroAaxComponent** component)
{
    if (component == nullptr)
        return LINVERO_AAX_ERROR_INVALID_ARGUMENT;

    return callSafely ([index, component] { return getModule().getComponent (index, *component); });
}

// Both pointers are checked here; the module compares the identifier with the plug-in's own and
// only then fills *factory.
LinveroAaxResult ACFGetClassFactory (void*, const char* effectIdentifier, const LinveroAaxClassFactory** factory)
{
    if (effectIdentifier == nullptr || factory == nullptr)
        return LINVERO_AAX_ERROR_INVALID_ARGUMENT;

    return callSafely ([effectIdentifier, factory] { return getModule().getClassFactory (effectIdentifier, *factory); });
}
}
