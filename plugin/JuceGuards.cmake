# JUCE's plug-in wrappers read some of what a host hands them without checks.
# linvero_use_guarded_juce_wrapper() compiles, for one plug-in target, a copy of an
# installed wrapper source with exact replacements in place of the original. The
# configure fails when the installed source no longer holds the text that a guard
# replaces.

# Replaces each of the count occurrences of old in the variable named text_var; stops the
# configure when old is not there exactly count times.
function(_linvero_replace_each text_var old new count what)
    set(rest "${${text_var}}")
    set(found 0)

    while(TRUE)
        string(FIND "${rest}" "${old}" position)

        if(position EQUAL -1)
            break()
        endif()

        math(EXPR found "${found} + 1")
        string(LENGTH "${old}" length)
        math(EXPR position "${position} + ${length}")
        string(SUBSTRING "${rest}" ${position} -1 rest)
    endwhile()

    if(NOT found EQUAL count)
        message(FATAL_ERROR
            "JUCE's wrapper source ${_linvero_wrapper_source} holds the expected text of ${what} "
            "${found} times, not ${count}. This JUCE version differs there: review and update the guards in ${_linvero_guards}().")
    endif()

    string(REPLACE "${old}" "${new}" result "${${text_var}}")
    set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

# Replaces the one occurrence of old in the variable named text_var; stops the configure
# when old is not there exactly once.
function(_linvero_replace_once text_var old new what)
    _linvero_replace_each(${text_var} "${old}" "${new}" 1 "${what}")
    set(${text_var} "${${text_var}}" PARENT_SCOPE)
endfunction()

# In a guards function: the count JUCE library initialisers of the wrapper are built and
# destroyed under one lock (plugin/LockedInitialiser.h, which the copy's PRELUDE includes):
# JUCE counts them in a plain int, and hosts make and delete instances on several threads at once.
# On Linux each also holds the plug-in's message thread, so that the thread ends only with the
# last initialiser and its MessageManager.
macro(_linvero_lock_library_initialisers count)
    _linvero_replace_each(text [=[
ScopedJuceInitialiser_GUI libraryInitialiser;
]=] [=[
#if JUCE_LINUX || JUCE_BSD
::linvero_guards::LockedInitialiser<ScopedJuceInitialiser_GUI, SharedResourcePointer<MessageThread>> libraryInitialiser;
#else
::linvero_guards::LockedInitialiser<ScopedJuceInitialiser_GUI> libraryInitialiser;
#endif
]=] ${count} "the library initialisers")
endmacro()

# In a guards function: the plug-in's message thread (JUCE's juce_LinuxMessageThread.h, which the
# wrapper includes) is compiled into the copy in place of the include, without its destructor's
# stopDispatchLoop. That call refuses every later message of the MessageManager for good, and the
# MessageManager may outlive the thread (another initialiser holds it up): every later
# MessageManagerLock would then wait for ever. A stopped thread dispatches nothing anyway.
function(_linvero_guarded_message_thread_text out_var)
    get_filename_component(_linvero_message_thread_header
        "${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h" ABSOLUTE)
    set(_linvero_wrapper_source "${_linvero_message_thread_header}")
    file(READ "${_linvero_message_thread_header}" _linvero_message_thread_text)
    _linvero_replace_once(_linvero_message_thread_text [=[
    ~MessageThread() override
    {
        MessageManager::getInstance()->stopDispatchLoop();
        stop();
    }
]=] [=[
    ~MessageThread() override
    {
        stop();
    }
]=] "~MessageThread's end of the dispatch loop")
    # The thread opens JUCE's X display (XWindowSystem::getInstance()) under the process's display
    # lock (plugin/ProcessDisplayLock.h), which every copy of the plug-in in the process shares:
    # libXext's extension records are the process's, and another copy may be closing its display.
    _linvero_replace_once(_linvero_message_thread_text [=[
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        XWindowSystem::getInstance();
]=] [=[
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();

        {
            const std::lock_guard<std::mutex> displayLock (::norlix_linvero_process::v1::getDisplayLock());
            XWindowSystem::getInstance();
        }
]=] "the message thread's opening of the display")
    set(${out_var} "// ${_linvero_message_thread_header}, guarded:\n${_linvero_message_thread_text}" PARENT_SCOPE)
endfunction()

macro(_linvero_guard_message_thread)
    _linvero_guarded_message_thread_text(_linvero_message_thread_text)
    _linvero_replace_once(text "#include \"../utility/juce_LinuxMessageThread.h\"\n"
        "${_linvero_message_thread_text}\n" "the message thread's include")
endmacro()

# linvero_write_guarded_message_thread(<header>)
#
# Writes the guarded plug-in message thread as a header of its own, for a library of ours that
# runs JUCE the way the wrappers do (the AAX stand-in). Include plugin/LockedInitialiser.h and
# JUCE's headers (with JUCE_GUI_BASICS_INCLUDE_XHEADERS) ahead of it.
function(linvero_write_guarded_message_thread header)
    _linvero_guarded_message_thread_text(guarded_text)
    file(WRITE "${header}.in" "// Generated by ${CMAKE_CURRENT_FUNCTION_LIST_FILE}.\n#pragma once\n\n${guarded_text}")
    configure_file("${header}.in" "${header}" COPYONLY)
endfunction()

# linvero_use_guarded_juce_wrapper(<plugin target> <format> <client source> <wrapper source> <guards>
#                                  [PRELUDE <line>...] [SOURCES <file>...])
#
# <format>          the format part of JUCE's client target, juce_audio_plugin_client_<format>
# <client source>   the file that target compiles, e.g. juce_audio_plugin_client_VST2.cpp
# <wrapper source>  the wrapper it includes, relative to the client's folder, e.g. VST/juce_VST_Wrapper.cpp
# <guards>          a function that applies _linvero_replace_once or _linvero_replace_each (text ...) to the variable text and
#                   hands text back to its caller
# PRELUDE           lines put ahead of the copy (includes of our own helpers)
# SOURCES           our own sources the guards need, compiled into the plug-in target
function(linvero_use_guarded_juce_wrapper plugin_target format client_name wrapper_path guards)
    cmake_parse_arguments(PARSE_ARGV 5 arg "" "" "PRELUDE;SOURCES")

    set(client_target juce_audio_plugin_client_${format})
    get_target_property(client_sources ${client_target} INTERFACE_SOURCES)
    set(client_source ${client_sources})
    string(REPLACE "." "\\." client_pattern "${client_name}")
    list(FILTER client_source INCLUDE REGEX "/juce_audio_plugin_client/${client_pattern}$")
    list(LENGTH client_source num_client_sources)

    if(NOT num_client_sources EQUAL 1)
        message(FATAL_ERROR "${client_target} does not compile ${client_name} as expected: ${client_sources}")
    endif()

    get_filename_component(client_dir "${client_source}" DIRECTORY)
    file(READ "${client_source}" client_text)
    string(FIND "${client_text}" "#include \"${wrapper_path}\"" wrapper_include)

    if(wrapper_include EQUAL -1)
        message(FATAL_ERROR "${client_source} does not include ${wrapper_path}: review ${guards}()")
    endif()

    set(_linvero_wrapper_source "${client_dir}/${wrapper_path}")
    set(_linvero_guards ${guards})
    file(READ "${_linvero_wrapper_source}" text)
    cmake_language(CALL ${guards})

    # The copy lives in the build tree: its relative includes are found through the original's folder.
    get_filename_component(wrapper_name "${wrapper_path}" NAME_WE)
    get_filename_component(wrapper_dir "${_linvero_wrapper_source}" DIRECTORY)
    set(guarded_source "${CMAKE_CURRENT_BINARY_DIR}/Guarded_${wrapper_name}.cpp")
    list(JOIN arg_PRELUDE "\n" prelude)

    if(NOT prelude STREQUAL "")
        string(APPEND prelude "\n\n")
    endif()

    file(WRITE "${guarded_source}.in"
        "// Generated from ${_linvero_wrapper_source} by ${guards}() through ${CMAKE_CURRENT_FUNCTION_LIST_FILE}.\n"
        "${prelude}"
        "${text}")
    configure_file("${guarded_source}.in" "${guarded_source}" COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${client_source}" "${_linvero_wrapper_source}")

    list(REMOVE_ITEM client_sources "${client_source}")
    set_property(TARGET ${client_target} PROPERTY INTERFACE_SOURCES "${client_sources}")

    # JUCE's code: its warnings do not fail a build with LINVERO_WARNINGS_AS_ERRORS.
    set_source_files_properties("${guarded_source}" PROPERTIES
        INCLUDE_DIRECTORIES "${wrapper_dir}"
        COMPILE_OPTIONS -Wno-error)
    target_sources(${plugin_target} PRIVATE "${guarded_source}" ${arg_SOURCES})
endfunction()

# Quoted includes of a JUCE source, relative to its folder dir, made absolute, so that a copy of
# it compiles from the build tree.
function(_linvero_absolute_includes text_var dir)
    string(REGEX REPLACE "#include \"([^\"/][^\"]*)\"" "#include \"${dir}/\\1\"" result "${${text_var}}")
    set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

# linvero_use_guarded_juce_module_file(<module> <file> <guards>)
#
# <module>  a JUCE module whose one unity source is <module>/<module>.cpp, e.g. juce_events
# <file>    a source the unity source includes, relative to the module's folder,
#           e.g. messages/juce_MessageManager.cpp
# <guards>  a function that applies _linvero_replace_once or _linvero_replace_each (text ...) to
#           the variable text (the file's text) and hands text back to its caller
#
# Every target that compiles the module (the plug-in's shared code, and so every deliverable,
# and the test hosts' own JUCE) compiles a copy of its unity source in which the file's include
# is replaced by the guarded copy of the file.
function(linvero_use_guarded_juce_module_file module file guards)
    get_target_property(module_sources ${module} INTERFACE_SOURCES)
    set(module_source "${JUCE_MODULES_DIR}/${module}/${module}.cpp")

    if(NOT module_source IN_LIST module_sources)
        message(FATAL_ERROR "${module} does not compile ${module_source} (or it is guarded already): ${module_sources}")
    endif()

    set(_linvero_wrapper_source "${JUCE_MODULES_DIR}/${module}/${file}")
    set(_linvero_guards ${guards})
    file(READ "${_linvero_wrapper_source}" text)
    cmake_language(CALL ${guards})
    get_filename_component(file_dir "${_linvero_wrapper_source}" DIRECTORY)
    _linvero_absolute_includes(text "${file_dir}")
    set(guarded_text "${text}")

    file(READ "${module_source}" text)
    _linvero_replace_once(text "#include \"${file}\"\n"
        "// ${_linvero_wrapper_source}, guarded by ${guards}():\n${guarded_text}\n" "the include of ${file}")
    _linvero_absolute_includes(text "${JUCE_MODULES_DIR}/${module}")

    set(guarded_source "${PROJECT_BINARY_DIR}/guarded_juce/Guarded_${module}.cpp")
    file(WRITE "${guarded_source}.in"
        "// Generated from ${module_source} by ${guards}() through ${CMAKE_CURRENT_FUNCTION_LIST_FILE}.\n"
        "${text}")
    configure_file("${guarded_source}.in" "${guarded_source}" COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${module_source}" "${_linvero_wrapper_source}")

    # Swapped in place by plain comparison (a path may hold characters a regular expression reads),
    # and checked: the module must compile the guarded copy and not the original.
    list(FIND module_sources "${module_source}" module_source_index)
    list(REMOVE_AT module_sources ${module_source_index})
    list(INSERT module_sources ${module_source_index} "${guarded_source}")
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${module_sources}")
    get_target_property(module_sources ${module} INTERFACE_SOURCES)

    if(module_source IN_LIST module_sources OR NOT guarded_source IN_LIST module_sources)
        message(FATAL_ERROR "${module} does not compile ${guarded_source} in place of ${module_source}: ${module_sources}")
    endif()
    # JUCE's code: its warnings do not fail a build with LINVERO_WARNINGS_AS_ERRORS (see the end of
    # the top-level CMakeLists.txt).
    set_property(GLOBAL APPEND PROPERTY LINVERO_GUARDED_JUCE_SOURCES "${guarded_source}")
endfunction()
