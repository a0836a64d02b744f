# JUCE's VST3 wrapper reads the state bytes a host hands it with unchecked lengths
# and offsets. linvero_use_guarded_vst3_wrapper() compiles, for the VST3 plug-in,
# a copy of the installed wrapper in which those reads are bounds-checked, in place
# of the original. Valid states read exactly as before. The configure fails when
# the installed wrapper no longer holds the text that a guard replaces.

function(_linvero_replace_once text_var old new what)
    string(FIND "${${text_var}}" "${old}" first)
    string(FIND "${${text_var}}" "${old}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR
            "JUCE's VST3 wrapper ${_linvero_wrapper_source} does not hold the expected text "
            "of ${what} exactly once. This JUCE version reads the VST3 state differently: "
            "review and update the guards in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}.")
    endif()

    string(REPLACE "${old}" "${new}" result "${${text_var}}")
    set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

function(linvero_use_guarded_vst3_wrapper plugin_target)
    set(client_target juce_audio_plugin_client_VST3)
    get_target_property(client_sources ${client_target} INTERFACE_SOURCES)
    set(client_source ${client_sources})
    list(FILTER client_source INCLUDE REGEX "/juce_audio_plugin_client/juce_audio_plugin_client_VST3\\.cpp$")
    list(LENGTH client_source num_client_sources)

    if(NOT num_client_sources EQUAL 1)
        message(FATAL_ERROR "${client_target} does not compile juce_audio_plugin_client_VST3.cpp as expected: ${client_sources}")
    endif()

    get_filename_component(client_dir "${client_source}" DIRECTORY)
    set(_linvero_wrapper_source "${client_dir}/VST3/juce_VST3_Wrapper.cpp")
    file(READ "${_linvero_wrapper_source}" text)

    # setStateInformation: a negative size, and a private data size beyond the state.
    _linvero_replace_once(text [=[
        auto size = (uint64) sizeAsInt;
]=] [=[
        if (sizeAsInt <= 0)
            return;

        auto size = (uint64) sizeAsInt;
]=] "setStateInformation's size")

    _linvero_replace_once(text [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=] [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return;

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=] "setStateInformation's private data size")

    # setJucePrivateStateInformation: only a plain ValueTree reaches ValueTree::readFromData.
    _linvero_replace_once(text [=[
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
]=] [=[
                if (! ::vst3_private_data::isPlainValueTree (data, static_cast<size_t> (sizeInBytes)))
                    return;

                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
]=] "setJucePrivateStateInformation's read")

    # loadVST2VstWBlock: the 'VstW' header and its length within the data.
    _linvero_replace_once(text [=[
    bool loadVST2VstWBlock (const char* data, int size)
    {
]=] [=[
    bool loadVST2VstWBlock (const char* data, int size)
    {
        if (size < 16)
            return false;

]=] "loadVST2VstWBlock's start")

    _linvero_replace_once(text [=[
        auto headerLen = (int) htonl ((uint32) readUnaligned<int32> (data + 4)) + 8;
        return loadVST2CcnKBlock (data + headerLen, size - headerLen);
]=] [=[
        const auto headerLen = (int64) htonl ((uint32) readUnaligned<int32> (data + 4)) + 8;

        if (headerLen > size)
            return false;

        return loadVST2CcnKBlock (data + headerLen, size - (int) headerLen);
]=] "loadVST2VstWBlock's header length")

    # loadVST2CcnKBlock: the whole bank header within the data, the chunk size not negative.
    _linvero_replace_once(text [=[
    bool loadVST2CcnKBlock (const char* data, int size)
    {
]=] [=[
    bool loadVST2CcnKBlock (const char* data, int size)
    {
        if (size < 160)
            return false;

]=] "loadVST2CcnKBlock's start")

    _linvero_replace_once(text [=[
                             jmin ((int) (size - (bank->content.data.chunk - data)),
]=] [=[
                             jlimit (0, (int) (size - (bank->content.data.chunk - data)),
]=] "loadVST2CcnKBlock's chunk size")

    # loadVST3PresetFile: the chunk list and every "Comp" chunk within the data.
    _linvero_replace_once(text [=[
        auto chunkListOffset = (int) ByteOrder::littleEndianInt (data + 40);
]=] [=[
        auto chunkListOffset = (int) ByteOrder::littleEndianInt (data + 40);

        if (chunkListOffset < 0 || chunkListOffset > size - 8)
            return false;

]=] "loadVST3PresetFile's chunk list offset")

    _linvero_replace_once(text [=[
                if (static_cast<uint64> (chunkOffset + chunkSize) > static_cast<uint64> (size))
]=] [=[
                if (chunkOffset > static_cast<uint64> (size) || chunkSize > static_cast<uint64> (size) - chunkOffset)
]=] "loadVST3PresetFile's chunk bounds")

    # loadVST3PresetFile: the first "Comp" chunk only, so that a chunk list naming one chunk
    # many times loads the state once.
    _linvero_replace_once(text [=[
                loadVST2VstWBlock (data + chunkOffset, (int) chunkSize);
]=] [=[
                return loadVST2VstWBlock (data + chunkOffset, (int) chunkSize);
]=] "loadVST3PresetFile's chunk load")

    # setState: one reader for sized and unsized streams, which reads the pieces a stream gives
    # into place up to its end, whatever size it reports, refuses a count outside what was asked
    # and a stream larger than a state can be, and leaves the state as it was when it refuses.
    _linvero_replace_once(text [=[
    bool readFromMemoryStream (IBStream* state)
    {
        FUnknownPtr<ISizeableStream> s (state);
        Steinberg::int64 size = 0;

        if (s != nullptr
             && s->getStreamSize (size) == kResultOk
             && size > 0
             && size < 1024 * 1024 * 100) // (some hosts seem to return junk for the size)
        {
            MemoryBlock block (static_cast<size_t> (size));

            // turns out that Cubase 9 might give you the incorrect stream size :-(
            Steinberg::int32 bytesRead = 1;
            int len;

            for (len = 0; bytesRead > 0 && len < static_cast<int> (block.getSize()); len += bytesRead)
                if (state->read (block.getData(), static_cast<int32> (block.getSize()), &bytesRead) != kResultOk)
                    break;

            if (len == 0)
                return false;

            block.setSize (static_cast<size_t> (len));

            // Adobe Audition CS6 hack to avoid trying to use corrupted streams:
            if (getHostType().isAdobeAudition())
                if (block.getSize() >= 5 && memcmp (block.getData(), "VC2!E", 5) == 0)
                    return false;

            loadStateData (block.getData(), (int) block.getSize());
            return true;
        }

        return false;
    }

    bool readFromUnknownStream (IBStream* state)
    {
        MemoryOutputStream allData;

        {
            const size_t bytesPerBlock = 4096;
            HeapBlock<char> buffer (bytesPerBlock);

            for (;;)
            {
                Steinberg::int32 bytesRead = 0;
                auto status = state->read (buffer, (Steinberg::int32) bytesPerBlock, &bytesRead);

                if (bytesRead <= 0 || (status != kResultTrue && ! getHostType().isWavelab()))
                    break;

                allData.write (buffer, static_cast<size_t> (bytesRead));
            }
        }

        const size_t dataSize = allData.getDataSize();

        if (dataSize <= 0 || dataSize >= 0x7fffffff)
            return false;

        loadStateData (allData.getData(), (int) dataSize);
        return true;
    }
]=] [=[
    // The most a host's stream may hold: the largest chunk the processor takes (1 MiB), and
    // room for what goes around it: the 'VstW' header (16 bytes), the bank record (160),
    // JUCE's private data with its size and identifier (under 100), and a .vstpreset file's
    // header, chunk list and other chunks.
    static constexpr size_t maxStreamStateSize = (1024 + 64) * 1024;

    // Reads the stream from where it stands to its end, in the pieces it gives. The size it
    // reports only sizes the first buffer: hosts report too little and too much. Status codes
    // are not trusted either (some hosts answer a good read with kResultFalse): a read that
    // gives nothing ends the stream. False for a count outside 0 and what was asked, and for
    // a stream that holds more than maxStreamStateSize (read no further than that).
    static bool readWholeStream (IBStream* state, MemoryBlock& block)
    {
        FUnknownPtr<ISizeableStream> sizeable (state);
        Steinberg::int64 reportedSize = 0;

        if (sizeable == nullptr || sizeable->getStreamSize (reportedSize) != kResultOk)
            reportedSize = 0;

        block.setSize ((size_t) jlimit ((Steinberg::int64) 4096, (Steinberg::int64) maxStreamStateSize, reportedSize) + 1);
        size_t numRead = 0;

        for (;;)
        {
            if (numRead == block.getSize())
            {
                if (numRead > maxStreamStateSize)
                    return false;

                block.setSize (jmin (2 * numRead, maxStreamStateSize + 1));
            }

            const auto numAsked = (Steinberg::int32) (block.getSize() - numRead);
            Steinberg::int32 numGiven = 0;
            state->read (static_cast<char*> (block.getData()) + numRead, numAsked, &numGiven);

            if (numGiven < 0 || numGiven > numAsked)
                return false;

            if (numGiven == 0)
                break;

            numRead += (size_t) numGiven;
        }

        block.setSize (numRead);
        return numRead > 0;
    }

    bool readFromStream (IBStream* state)
    {
        MemoryBlock block;

        if (! readWholeStream (state, block))
            return false;

        // Adobe Audition CS6 hack to avoid trying to use corrupted streams:
        if (getHostType().isAdobeAudition())
            if (block.getSize() >= 5 && memcmp (block.getData(), "VC2!E", 5) == 0)
                return false;

        loadStateData (block.getData(), (int) block.getSize());
        return true;
    }
]=] "the state stream readers")

    _linvero_replace_once(text [=[
            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return kResultTrue;

            if (readFromUnknownStream (state))
                return kResultTrue;
]=] [=[
            if (readFromStream (state))
                return kResultTrue;
]=] "setState's stream reading")

    # The copy lives in the build tree: its relative includes are found through the original's folder.
    set(guarded_source "${CMAKE_CURRENT_BINARY_DIR}/GuardedVst3Wrapper.cpp")
    file(WRITE "${guarded_source}.in"
        "// Generated from ${_linvero_wrapper_source} by ${CMAKE_CURRENT_FUNCTION_LIST_FILE}.\n"
        "#include \"plugin/Vst3PrivateData.h\"\n\n"
        "${text}")
    configure_file("${guarded_source}.in" "${guarded_source}" COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_linvero_wrapper_source}")

    list(REMOVE_ITEM client_sources "${client_source}")
    set_property(TARGET ${client_target} PROPERTY INTERFACE_SOURCES "${client_sources}")

    # JUCE's code: its warnings do not fail a build with LINVERO_WARNINGS_AS_ERRORS.
    set_source_files_properties("${guarded_source}" PROPERTIES
        INCLUDE_DIRECTORIES "${client_dir}/VST3"
        COMPILE_OPTIONS -Wno-error)
    target_sources(${plugin_target} PRIVATE
        "${guarded_source}"
        "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Vst3PrivateData.cpp")
endfunction()
