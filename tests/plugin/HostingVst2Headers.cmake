# VST2 headers for hosting through JUCE's VSTPluginFormat.
#
# JUCE's hosting code sizes VstSpeakerArrangement with sizeof and expects the
# fixed speakers[8] array of the original interface; fst declares speakers[]
# without a size, so a JUCE host built on it writes past its allocation as
# soon as it sets a speaker arrangement. This makes a copy of fst's header in
# the build folder with that one array sized 8 (and without fst's #warning
# notes), beside aeffect.h and aeffectx.h that include the copy, and returns
# the include folder to put in front of every other VST2 header path.
function(linvero_make_hosting_vst2_headers out_include_dir)
    find_path(LINVERO_FST_INCLUDE_DIR pluginterfaces/fst/fst.h REQUIRED)
    set(fst_header "${LINVERO_FST_INCLUDE_DIR}/pluginterfaces/fst/fst.h")

    file(READ "${fst_header}" text)
    set(unsized "t_fstSpeakerProperties speakers[];")
    string(FIND "${text}" "${unsized}" position)

    if(position EQUAL -1)
        message(FATAL_ERROR "${fst_header} has no unsized speakers[] array; check whether the hosting copy is still needed")
    endif()

    string(REPLACE "${unsized}" "t_fstSpeakerProperties speakers[8];" text "${text}")

    # fst's "#warning document origin of ..." notes to its own authors print in every file
    # that includes it, system header or not (and fail a LINVERO_WARNINGS_AS_ERRORS build).
    # Each becomes an empty line: fst numbers its unknown constants by their line, and the
    # copy must give them the values the deliverables were built with.
    string(REGEX REPLACE "\n# *warning document origin of [^\n]*" "\n" text "${text}")

    set(include_dir "${CMAKE_CURRENT_BINARY_DIR}/hosting-vst2")
    set(header_dir "${include_dir}/pluginterfaces/vst2.x")
    set(wrapper "#pragma once\n#define FST2VST 1\n#include \"fst.h\"\n")

    # Written through configure_file so that an unchanged header keeps its time stamp.
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/hosting-vst2-fst.h.in" "${text}")
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/hosting-vst2-aeffect.h.in" "${wrapper}")
    configure_file("${CMAKE_CURRENT_BINARY_DIR}/hosting-vst2-fst.h.in" "${header_dir}/fst.h" COPYONLY)
    configure_file("${CMAKE_CURRENT_BINARY_DIR}/hosting-vst2-aeffect.h.in" "${header_dir}/aeffect.h" COPYONLY)
    configure_file("${CMAKE_CURRENT_BINARY_DIR}/hosting-vst2-aeffect.h.in" "${header_dir}/aeffectx.h" COPYONLY)

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${fst_header}")
    set(${out_include_dir} "${include_dir}" PARENT_SCOPE)
endfunction()
