# Guards of JUCE's module sources (see linvero_use_guarded_juce_module_file in JuceGuards.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/JuceGuards.cmake)

# MessageManager::Lock: the message thread grants the lock inside the blocking message's owner
# section (abort(): abortWait, then lockedEvent.signal()). The waiting thread may see abortWait
# before the signal has returned, do its locked work and destroy the lock, lockedEvent with it,
# while the message thread is still signalling it: exit() now waits for that section and clears
# the owner before it releases the message.
function(_linvero_guard_message_manager)
    _linvero_replace_once(text [=[
        if (blockingMessage != nullptr)
        {
            blockingMessage->releaseEvent.signal();
            blockingMessage = nullptr;
        }
]=] [=[
        if (blockingMessage != nullptr)
        {
            {
                ScopedLock lock (blockingMessage->ownerCriticalSection);
                blockingMessage->owner.set (nullptr);
            }

            blockingMessage->releaseEvent.signal();
            blockingMessage = nullptr;
        }
]=] "MessageManager::Lock::exit's release of the blocking message")
    set(text "${text}" PARENT_SCOPE)
endfunction()

# ImageCache: its timer is stopped when the cache is deleted. JUCE's shutdown deletes it, which a
# plug-in's last initialiser runs on a host thread after the plug-in's message thread has ended,
# so no timer callback can run any more; ~Timer asserted there that a running timer was deleted
# off the message thread.
function(_linvero_guard_image_cache)
    _linvero_replace_once(text [=[
    ~Pimpl() override { clearSingletonInstance(); }
]=] [=[
    ~Pimpl() override
    {
        stopTimer();
        clearSingletonInstance();
    }
]=] "ImageCache::Pimpl's destructor")
    set(text "${text}" PARENT_SCOPE)
endfunction()

# X atoms that JUCE's windows send in requests (the window's WM_PROTOCOLS property and its
# entries, the WM_STATE read of isMinimised) are created when missing. JUCE only looked them up:
# on an X server where no client had named them (no window manager, a host made on plain Xlib)
# it sent atom 0, and a host with Xlib's default error handler exits at the BadAtom.
function(_linvero_guard_x_atoms)
    _linvero_replace_once(text [=[
    protocols                    = getIfExists (display, "WM_PROTOCOLS");
    protocolList [TAKE_FOCUS]    = getIfExists (display, "WM_TAKE_FOCUS");
    protocolList [DELETE_WINDOW] = getIfExists (display, "WM_DELETE_WINDOW");
    protocolList [PING]          = getIfExists (display, "_NET_WM_PING");
    changeState                  = getIfExists (display, "WM_CHANGE_STATE");
    state                        = getIfExists (display, "WM_STATE");
]=] [=[
    protocols                    = getCreating (display, "WM_PROTOCOLS");
    protocolList [TAKE_FOCUS]    = getCreating (display, "WM_TAKE_FOCUS");
    protocolList [DELETE_WINDOW] = getCreating (display, "WM_DELETE_WINDOW");
    protocolList [PING]          = getIfExists (display, "_NET_WM_PING");
    changeState                  = getIfExists (display, "WM_CHANGE_STATE");
    state                        = getCreating (display, "WM_STATE");
]=] "the atoms of the WM_PROTOCOLS property and WM_STATE")
    set(text "${text}" PARENT_SCOPE)
endfunction()

function(linvero_use_guarded_juce_modules)
    linvero_use_guarded_juce_module_file(juce_events messages/juce_MessageManager.cpp _linvero_guard_message_manager)
    linvero_use_guarded_juce_module_file(juce_graphics images/juce_ImageCache.cpp _linvero_guard_image_cache)
    linvero_use_guarded_juce_module_file(juce_gui_basics native/x11/juce_linux_XWindowSystem.cpp _linvero_guard_x_atoms)
endfunction()
