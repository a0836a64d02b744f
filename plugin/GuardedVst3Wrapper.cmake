# JUCE's VST3 wrapper reads the state bytes a host hands it with unchecked lengths
# and offsets. linvero_use_guarded_vst3_wrapper() compiles, for the VST3 plug-in,
# a copy of the installed wrapper in which those reads are bounds-checked, in place
# of the original (see JuceGuards.cmake). Valid states read exactly as before.

include(${CMAKE_CURRENT_LIST_DIR}/JuceGuards.cmake)

# The guards, applied to the wrapper's text in the variable text.
function(_linvero_guard_vst3_wrapper)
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

    set(text "${text}" PARENT_SCOPE)
endfunction()

function(linvero_use_guarded_vst3_wrapper plugin_target)
    linvero_use_guarded_juce_wrapper(${plugin_target} VST3
        juce_audio_plugin_client_VST3.cpp VST3/juce_VST3_Wrapper.cpp _linvero_guard_vst3_wrapper
        PRELUDE "#include \"plugin/Vst3PrivateData.h\""
        SOURCES "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Vst3PrivateData.cpp")
endfunction()
