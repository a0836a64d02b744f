#pragma once

#include <mutex>

/**
    The one lock of the whole process under which every copy of the plug-in in it opens and
    closes JUCE's X display.

    Each module (the VST2 and the VST3 deliverable, or two copies of one file) holds its own
    JUCE, which opens its display on its message thread and closes it when its last initialiser
    goes. libXext keeps one record per extension for the whole process, made when a display
    first asks for the extension and freed when its last display closes: one module opening its
    display while another closes its own corrupts the heap. A static of the library's own would
    be one per module, since each module hides its symbols.

    g++ makes the static of an inline function of default visibility a GNU unique symbol
    (STB_GNU_UNIQUE), even under -fvisibility=hidden, and the dynamic loader binds every
    module's use of it to the first definition loaded: one mutex for every copy, whichever way
    the host loads them. The module whose definition was bound first is never unloaded by
    dlclose (glibc pins the definition a unique symbol is bound to), so the mutex outlives every
    copy that uses it; a copy loaded later binds to that one and unloads as any library does.
    The AAX stand-in's version script, which makes everything else local, exports it. clang makes
    an ordinary weak symbol instead, one per module: the fuzz build, whose state fuzzer loads the
    VST3 alone. The name
    is this product's and versioned: a copy of an older or newer version may share the mutex, so
    its layout never changes under this name.

    Lock order: a library's initialiser lock first, then this one. Nothing waits for a library
    lock or the message-manager lock while holding it.

    Threads: any.
*/
namespace norlix_linvero_process::v1
{
__attribute__ ((visibility ("default"))) inline std::mutex& getDisplayLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace norlix_linvero_process::v1
