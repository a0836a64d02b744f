#pragma once

#include <mutex>
#include <optional>

/**
    JUCE's ScopedJuceInitialiser_GUI counts its instances in a plain int, and the first and
    last of them start and shut down JUCE; hosts make and delete plug-in instances on several
    threads at once. The guarded wrappers hold theirs through LockedInitialiser, which builds
    and destroys it under one lock of the library's.

    Plain C++ without JUCE headers: it is compiled into the guarded copies of the wrappers
    ahead of their own includes, and used there with JUCE's initialiser.

    Threads: any.
*/
namespace linvero_guards
{
template <typename Initialiser>
class LockedInitialiser
{
public:
    LockedInitialiser()
    {
        const std::lock_guard<std::mutex> lock (getLock());
        initialiser.emplace();
    }

    ~LockedInitialiser()
    {
        const std::lock_guard<std::mutex> lock (getLock());
        initialiser.reset();
    }

    LockedInitialiser (const LockedInitialiser&) = delete;
    LockedInitialiser& operator= (const LockedInitialiser&) = delete;

private:
    static std::mutex& getLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::optional<Initialiser> initialiser;
};
} // namespace linvero_guards
