#pragma once

#include "ProcessDisplayLock.h"

#include <mutex>
#include <optional>

/**
    JUCE's ScopedJuceInitialiser_GUI counts its instances in a plain int, and the first and
    last of them start and shut down JUCE; hosts make and delete plug-in instances on several
    threads at once. The guarded wrappers hold theirs through LockedInitialiser, which builds
    and destroys it under one lock of the library's.

    On Linux each one also holds a reference to the plug-in's message thread, taken after the
    initialiser and dropped before it under the same lock, so that the thread is there for as
    long as any initialiser keeps the MessageManager: without one, a MessageManagerLock would
    wait until the next instance started a thread. The thread dispatches the messages except
    while a VST3 view is attached to a host frame that offers a run loop: the host's UI thread
    does it then, and the guarded wrapper starts the thread again when that view is removed.

    The last initialiser shuts JUCE down, which closes its X display: that is done under the
    process's display lock too (ProcessDisplayLock.h), taken after the library's lock.

    Plain C++ without JUCE headers: it is compiled into the guarded copies of the wrappers
    ahead of their own includes, and used there with JUCE's types.

    Threads: any.
*/
namespace linvero_guards
{
/** The one lock of the library under which its JUCE initialisers are built and destroyed. */
inline std::mutex& getLibraryInitialiserLock()
{
    static std::mutex lock;
    return lock;
}

/** Holds nothing: for platforms where the plug-in has no message thread of its own. */
struct NoMessageThread
{
};

template <typename Initialiser, typename MessageThreadReference = NoMessageThread>
class LockedInitialiser
{
public:
    LockedInitialiser()
    {
        const std::lock_guard<std::mutex> lock (getLibraryInitialiserLock());
        initialiser.emplace();
        messageThread.emplace();
    }

    ~LockedInitialiser()
    {
        const std::lock_guard<std::mutex> lock (getLibraryInitialiserLock());
        messageThread.reset();

        const std::lock_guard<std::mutex> displayLock (::norlix_linvero_process::v1::getDisplayLock());
        initialiser.reset();
    }

    LockedInitialiser (const LockedInitialiser&) = delete;
    LockedInitialiser& operator= (const LockedInitialiser&) = delete;

private:
    std::optional<Initialiser> initialiser;
    std::optional<MessageThreadReference> messageThread;
};
} // namespace linvero_guards
