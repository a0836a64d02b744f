# cmake -DLINVERO_SOURCE_DIR=<dir> -DJUCE_MODULES_DIR=<dir> -DWORK_DIR=<dir> -P JucePatchMismatch.cmake
#
# The patches of a JUCE file apply to the installed file, and stop the configure, naming the
# patch and the file, when one context line of that file differs; no backup or reject file is
# left behind. The apply step runs in a cmake -P of this script of its own (STEP=apply), since a
# stop ends the script.

include(${LINVERO_SOURCE_DIR}/plugin/JucePatches.cmake)

set(file juce_graphics/images/juce_ImageCache.cpp)
linvero_juce_patches_of(${file} patches)

if(STEP STREQUAL "apply")
    linvero_apply_juce_patches("${MODULES_DIR}" ${file} "${COPY}" PATCHES ${patches})
    return()
endif()

list(LENGTH patches num_patches)

if(NOT num_patches EQUAL 1)
    message(FATAL_ERROR "Expected one patch of ${file}, not: ${patches}")
endif()

get_filename_component(patch_name "${patches}" NAME)
file(REMOVE_RECURSE "${WORK_DIR}")

# Runs the apply step on <modules dir>/${file}; result and output in the given variables.
function(apply_patches modules_dir copy result_var output_var)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -DSTEP=apply "-DLINVERO_SOURCE_DIR=${LINVERO_SOURCE_DIR}"
                "-DMODULES_DIR=${modules_dir}" "-DCOPY=${copy}" -P "${CMAKE_CURRENT_LIST_FILE}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    set(${result_var} "${result}" PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

function(expect_only_file dir expected)
    file(GLOB_RECURSE found "${dir}/*")

    if(NOT found STREQUAL "${expected}")
        message(FATAL_ERROR "Expected only ${expected} in ${dir}, found: ${found}")
    endif()
endfunction()

# The installed file takes its patch.
set(copy "${WORK_DIR}/applied/${file}")
apply_patches("${JUCE_MODULES_DIR}" "${copy}" result output)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "${patch_name} does not apply to the installed ${file}:\n${output}")
endif()

file(READ "${JUCE_MODULES_DIR}/${file}" original)
string(REPLACE "\r\n" "\n" original "${original}")
file(READ "${copy}" patched)

if(patched STREQUAL original)
    message(FATAL_ERROR "${patch_name} left ${file} as it was")
endif()

expect_only_file("${WORK_DIR}/applied" "${copy}")

# The first context line of the patch with letters and no semicolon (file(STRINGS) splits there).
file(STRINGS "${patches}" context_lines REGEX "^ [^;]*[A-Za-z]")
list(GET context_lines 0 context_line)
string(SUBSTRING "${context_line}" 1 -1 context_line)
string(FIND "${original}" "\n${context_line}\n" position)

if(position EQUAL -1)
    message(FATAL_ERROR "The context line '${context_line}' of ${patch_name} is not in ${file}")
endif()

string(LENGTH "\n${context_line}" length)
math(EXPR end "${position} + ${length}")
string(SUBSTRING "${original}" 0 ${end} head)
string(SUBSTRING "${original}" ${end} -1 tail)
file(WRITE "${WORK_DIR}/altered/${file}" "${head} // altered${tail}")

set(copy "${WORK_DIR}/altered-copy/${file}")
apply_patches("${WORK_DIR}/altered" "${copy}" result output)

if(result EQUAL 0)
    message(FATAL_ERROR "${patch_name} applied to ${file} with the altered line '${context_line}':\n${output}")
endif()

# CMake wraps the message at spaces.
string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
string(FIND "${output}" "${patch_name} does not apply exactly to ${WORK_DIR}/altered/${file}" named)

if(named EQUAL -1)
    message(FATAL_ERROR "The stop does not name ${patch_name} and ${file}:\n${output}")
endif()

expect_only_file("${WORK_DIR}/altered-copy" "${copy}")
message(STATUS "${patch_name} stops at the altered line '${context_line}'")
