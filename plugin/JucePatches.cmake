# JUCE's mends are patch files in plugin/juce-patches/, unified diffs against the installed JUCE
# modules (paths a/<module>/<file>, applied with patch -p1 in a copy of the modules folder), in
# the order of plugin/juce-patches/series. Each patch changes one JUCE file. Every use in the build
# applies the patches of a file to a fresh copy; the configure stops when one does not apply
# exactly. These functions run in a configure and in a script (cmake -P) alike.

set(LINVERO_JUCE_PATCHES_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-patches")
find_program(LINVERO_PATCH_EXECUTABLE patch)

if(NOT LINVERO_PATCH_EXECUTABLE)
    message(FATAL_ERROR "The patch tool is needed to apply JUCE's patches (scripts/install-deps.sh installs it).")
endif()

# linvero_juce_patches_of(<file> <out_var>)
#
# The patches of the series that change <file> (relative to the modules folder, e.g.
# juce_events/messages/juce_MessageManager.cpp), as full paths in the series' order. Stops the
# configure when the series and the folder's patches differ, or a patch changes other than one file.
function(linvero_juce_patches_of file out_var)
    set(series_file "${LINVERO_JUCE_PATCHES_DIR}/series")
    file(STRINGS "${series_file}" series_lines)
    set(series "")

    foreach(line IN LISTS series_lines)
        string(STRIP "${line}" line)

        if(NOT line STREQUAL "" AND NOT line MATCHES "^#")
            list(APPEND series "${line}")
        endif()
    endforeach()

    file(GLOB present RELATIVE "${LINVERO_JUCE_PATCHES_DIR}" "${LINVERO_JUCE_PATCHES_DIR}/*.patch")
    set(unlisted ${present})
    set(missing ${series})

    if(unlisted)
        list(REMOVE_ITEM unlisted ${series})
    endif()

    if(missing)
        list(REMOVE_ITEM missing ${present})
    endif()

    if(unlisted OR missing)
        message(FATAL_ERROR "${series_file} and the patches beside it differ: "
            "not in the series: ${unlisted}; not there: ${missing}")
    endif()

    set(patches "")

    foreach(patch IN LISTS series)
        file(STRINGS "${LINVERO_JUCE_PATCHES_DIR}/${patch}" targets REGEX "^\\+\\+\\+ ")
        list(LENGTH targets num_targets)

        if(NOT num_targets EQUAL 1)
            message(FATAL_ERROR "${LINVERO_JUCE_PATCHES_DIR}/${patch} changes ${num_targets} files, not one: ${targets}")
        endif()

        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1" target "${targets}")

        if(target STREQUAL file)
            list(APPEND patches "${LINVERO_JUCE_PATCHES_DIR}/${patch}")
        endif()
    endforeach()

    set(${out_var} "${patches}" PARENT_SCOPE)
endfunction()

# linvero_apply_juce_patches(<modules dir> <file> <copy> [PATCHES <patch>...])
#
# Copies <modules dir>/<file> to <copy> with LF line ends (JUCE's sources have CRLF ones; the
# patches are written against LF, as CMake reads the sources) and applies each patch to it in
# turn, with exact context and leaving no backup or reject file. Stops the configure at the first
# patch that does not apply, naming it and the JUCE file.
function(linvero_apply_juce_patches modules_dir file copy)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "PATCHES")
    set(original "${modules_dir}/${file}")

    if(NOT EXISTS "${original}")
        message(FATAL_ERROR "The JUCE file ${original} is not there: review the patches ${arg_PATCHES}")
    endif()

    # patch -p1 -d <root> finds the copy under the file's path in the diff.
    string(LENGTH "${copy}" copy_length)
    string(LENGTH "/${file}" file_length)
    math(EXPR root_length "${copy_length} - ${file_length}")

    if(root_length LESS 1)
        message(FATAL_ERROR "The copy ${copy} of a JUCE file does not end with /${file}")
    endif()

    string(SUBSTRING "${copy}" 0 ${root_length} root)

    if(NOT "${root}/${file}" STREQUAL "${copy}")
        message(FATAL_ERROR "The copy ${copy} of a JUCE file does not end with /${file}")
    endif()

    file(READ "${original}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${copy}" "${text}")

    foreach(patch IN LISTS arg_PATCHES)
        execute_process(
            COMMAND "${LINVERO_PATCH_EXECUTABLE}" -p1 --fuzz=0 --forward --batch
                    --no-backup-if-mismatch --reject-file=- --silent
                    -d "${root}" -i "${patch}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(NOT result EQUAL 0)
            message(FATAL_ERROR
                "The JUCE patch ${patch} does not apply exactly to ${original}:\n${output}"
                "This JUCE version differs there: review and update the patch.")
        endif()
    endforeach()
endfunction()
