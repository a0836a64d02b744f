# JUCE's VST3 wrapper reads the state bytes a host hands it with unchecked lengths
# and offsets, and processes only blocks up to the announced maximum size.
# linvero_use_guarded_vst3_wrapper() compiles, for the VST3 plug-in, a copy of the
# installed wrapper with those reads bounds-checked and longer blocks processed in
# slices, in place of the original (see JuceGuards.cmake). Valid states and blocks
# within the announced size go through exactly as before.

include(${CMAKE_CURRENT_LIST_DIR}/JuceGuards.cmake)

# The guards, applied to the wrapper's text in the variable text.
function(_linvero_guard_vst3_wrapper)
    # setStateInformation: tells whether the state was taken. The processor decides
    # (RefusableState); JUCE's private data (the bypass flag) is taken after it, and only with a
    # state the processor takes, so that a refused state changes nothing.
    _linvero_replace_once(text [=[
    void setStateInformation (const void* data, int sizeAsInt)
    {
]=] [=[
    bool loadProcessorState (const void* data, int size)
    {
        if (auto* refusable = dynamic_cast<RefusableState*> (pluginInstance))
            return refusable->loadState (data, size);

        pluginInstance->setStateInformation (data, size);
        return true;
    }

    bool setStateInformation (const void* data, int sizeAsInt)
    {
]=] "setStateInformation's declaration")

    _linvero_replace_once(text [=[
                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }
        }

        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));
    }
]=] [=[
                if (privateDataSize > 0)
                {
                    privateData = buffer + size;
                    privateDataSizeInBytes = static_cast<int> (privateDataSize);
                }

                size -= sizeof (uint64);
            }
        }

        if (size == 0 || ! loadProcessorState (data, static_cast<int> (size)))
            return false;

        if (privateData != nullptr)
            setJucePrivateStateInformation (privateData, privateDataSizeInBytes);

        return true;
    }
]=] "setStateInformation's loads")

    # setStateInformation: a size that is not positive, and a private data size beyond the state.
    _linvero_replace_once(text [=[
        auto size = (uint64) sizeAsInt;
]=] [=[
        if (sizeAsInt <= 0)
            return false;

        auto size = (uint64) sizeAsInt;
        const char* privateData = nullptr;
        int privateDataSizeInBytes = 0;
]=] "setStateInformation's size")

    _linvero_replace_once(text [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]=] [=[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return false;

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

    # loadVST2CcnKBlock: the whole bank header, and the whole chunk it announces, within the data
    # (a chunk cut short is a damaged state: refused), and the bank read from an aligned copy where
    # the host's 'VstW' header length leaves it misaligned (JUCE reads it through an fxBank pointer).
    _linvero_replace_once(text [=[
    bool loadVST2CcnKBlock (const char* data, int size)
    {
]=] [=[
    bool loadVST2CcnKBlock (const char* data, int size)
    {
        if (size < 160)
            return false;

        if (reinterpret_cast<uintptr_t> (data) % alignof (Vst2::fxBank) != 0)
        {
            HeapBlock<char> aligned ((size_t) size);
            memcpy (aligned.get(), data, (size_t) size);
            return loadVST2CcnKBlock (aligned.get(), size);
        }

]=] "loadVST2CcnKBlock's start")

    _linvero_replace_once(text [=[
        setStateInformation (bank->content.data.chunk,
                             jmin ((int) (size - (bank->content.data.chunk - data)),
                                   (int) htonl ((uint32) bank->content.data.size)));
        return true;
    }
]=] [=[
        const auto chunkSize = (int) htonl ((uint32) bank->content.data.size);

        if (chunkSize < 0 || chunkSize > (int) (size - (bank->content.data.chunk - data)))
            return false;

        return setStateInformation (bank->content.data.chunk, chunkSize);
    }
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
    # many times loads the state once; a file without one loads nothing.
    _linvero_replace_once(text [=[
                loadVST2VstWBlock (data + chunkOffset, (int) chunkSize);
]=] [=[
                return loadVST2VstWBlock (data + chunkOffset, (int) chunkSize);
]=] "loadVST3PresetFile's chunk load")

    _linvero_replace_once(text [=[
        return true;
    }

    bool loadVST2CompatibleState (const char* data, int size)
]=] [=[
        return false;
    }

    bool loadVST2CompatibleState (const char* data, int size)
]=] "loadVST3PresetFile's end")

    # loadStateData: tells whether the state was taken.
    _linvero_replace_once(text [=[
    void loadStateData (const void* data, int size)
    {
       #if JUCE_VST3_CAN_REPLACE_VST2
        if (loadVST2CompatibleState ((const char*) data, size))
            return;
       #endif
        setStateInformation (data, size);
    }
]=] [=[
    bool loadStateData (const void* data, int size)
    {
       #if JUCE_VST3_CAN_REPLACE_VST2
        if (loadVST2CompatibleState ((const char*) data, size))
            return true;
       #endif
        return setStateInformation (data, size);
    }
]=] "loadStateData")

    # A host's state is outside input: what it holds is checked, never asserted on (a debug
    # build that stops at a failed assertion would stop the host at a damaged project).
    _linvero_replace_once(text [=[
        jassert (ByteOrder::bigEndianInt ("VstW") == htonl ((uint32) readUnaligned<int32> (data)));
        jassert (1 == htonl ((uint32) readUnaligned<int32> (data + 8))); // version should be 1 according to Steinberg's docs
]=] "" "loadVST2VstWBlock's assertions")

    _linvero_replace_once(text [=[
        jassert (ByteOrder::bigEndianInt ("CcnK") == htonl ((uint32) bank->chunkMagic));
        jassert (ByteOrder::bigEndianInt ("FBCh") == htonl ((uint32) bank->fxMagic));
        jassert (htonl ((uint32) bank->version) == 1 || htonl ((uint32) bank->version) == 2);
        jassert (JucePlugin_VSTUniqueID == htonl ((uint32) bank->fxID));
]=] "" "loadVST2CcnKBlock's assertions")

    _linvero_replace_once(text [=[
        jassert (memcmp (data + chunkListOffset, "List", 4) == 0);
]=] "" "loadVST3PresetFile's chunk list assertion")

    _linvero_replace_once(text [=[
        jassert (entryCount > 0);
]=] "" "loadVST3PresetFile's entry count assertion")

    _linvero_replace_once(text [=[
                if (chunkOffset > static_cast<uint64> (size) || chunkSize > static_cast<uint64> (size) - chunkOffset)
                {
                    jassertfalse;
                    return false;
                }
]=] [=[
                if (chunkOffset > static_cast<uint64> (size) || chunkSize > static_cast<uint64> (size) - chunkOffset)
                    return false;
]=] "loadVST3PresetFile's chunk bounds assertion")

    # setState: one reader for sized and unsized streams, which asks first for the size the stream
    # reports and then reads the pieces it gives into place up to its end, whatever size it
    # reported; it refuses a count outside what was asked and a stream larger than a state can be.
    # A state refused there or by the processor answers kResultFalse and leaves the state as it was.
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

    // Reads the stream from where it stands to its end, in the pieces it gives. The first read
    // asks for the size the stream reports (some streams answer a read beyond their end with an
    // error and nothing), yet hosts report too little and too much: reading goes on up to the
    // end. Status codes are not trusted either (some hosts answer a good read with kResultFalse):
    // a read that gives nothing ends the stream. False for a count outside 0 and what was asked,
    // and for a stream that holds more than maxStreamStateSize (read no further than that).
    static bool readWholeStream (IBStream* state, MemoryBlock& block)
    {
        FUnknownPtr<ISizeableStream> sizeable (state);
        Steinberg::int64 reportedSize = 0;

        if (sizeable == nullptr || sizeable->getStreamSize (reportedSize) != kResultOk || reportedSize <= 0)
            reportedSize = 4096;

        block.setSize ((size_t) jmin ((Steinberg::int64) maxStreamStateSize + 1, reportedSize));
        size_t numRead = 0;

        for (;;)
        {
            if (numRead == block.getSize())
            {
                if (numRead > maxStreamStateSize)
                    return false;

                block.setSize (jmin (jmax ((size_t) 4096, 2 * numRead), maxStreamStateSize + 1));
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

        return loadStateData (block.getData(), (int) block.getSize());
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

    # getState: every byte written, in as many writes as the stream takes them in (a write may
    # take fewer bytes than asked and still answer kResultOk); kResultFalse when it stops taking them.
    # The count is optional for the stream too: a kResultOk that leaves it untouched took every byte,
    # as JUCE, which passed no count, assumed for every write.
    _linvero_replace_once(text [=[
   #if JUCE_VST3_CAN_REPLACE_VST2
    static tresult writeVST2Header (IBStream* state, bool bypassed)
    {
        auto writeVST2IntToState = [state] (uint32 n)
        {
            auto t = (int32) htonl (n);
            return state->write (&t, 4);
        };
]=] [=[
    // kResultFalse for a write that fails, takes nothing or reports a count outside what was asked.
    // A count the stream leaves as it was (a value no stream reports) means every byte was taken.
    static tresult writeWhole (IBStream* state, const void* data, Steinberg::int32 numBytes)
    {
        constexpr auto countNotFilled = std::numeric_limits<Steinberg::int32>::min();
        auto* bytes = static_cast<char*> (const_cast<void*> (data));

        while (numBytes > 0)
        {
            Steinberg::int32 numTaken = countNotFilled;

            if (state->write (bytes, numBytes, &numTaken) != kResultOk)
                return kResultFalse;

            if (numTaken == countNotFilled)
                numTaken = numBytes;

            if (numTaken <= 0 || numTaken > numBytes)
                return kResultFalse;

            bytes += numTaken;
            numBytes -= numTaken;
        }

        return kResultOk;
    }

   #if JUCE_VST3_CAN_REPLACE_VST2
    static tresult writeVST2Header (IBStream* state, bool bypassed)
    {
        auto writeVST2IntToState = [state] (uint32 n)
        {
            auto t = (int32) htonl (n);
            return writeWhole (state, &t, 4);
        };
]=] "writeVST2Header's writes")

    _linvero_replace_once(text [=[
        status = state->write (&bank, bankBlockSize);
]=] [=[
        status = writeWhole (state, &bank, bankBlockSize);
]=] "getState's bank record write")

    _linvero_replace_once(text [=[
        return state->write (mem.getData(), (Steinberg::int32) mem.getSize());
]=] [=[
        return writeWhole (state, mem.getData(), (Steinberg::int32) mem.getSize());
]=] "getState's chunk write")

    # process: a block longer than the maxSamplesPerBlock of setupProcessing, for which the channel
    # scratch buffers are sized, is processed in slices of at most that size. A negative length, and
    # frames with a negative bus count or a bus count without its array (JUCE would read the buses
    # through a null pointer), are refused touching nothing; a flush of 0 frames without bus arrays
    # takes the parameter changes and processes no audio.
    _linvero_replace_once(text [=[
    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        if (pluginInstance == nullptr)
            return kResultFalse;
]=] [=[
    static bool hasBusArrays (const Vst::ProcessData& data)
    {
        return data.numInputs >= 0 && data.numOutputs >= 0
            && (data.numInputs == 0 || data.inputs != nullptr)
            && (data.numOutputs == 0 || data.outputs != nullptr);
    }

    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        if (pluginInstance == nullptr)
            return kResultFalse;

        if (data.numSamples < 0 || (data.numSamples > 0 && ! hasBusArrays (data)))
            return kInvalidArgument;
]=] "process's start")

    _linvero_replace_once(text [=[
        if (data.numSamples != 0 || data.numInputs != 0 || data.numOutputs != 0)
        {
            if      (processSetup.symbolicSampleSize == Vst::kSample32) processAudio<float>  (data);
            else if (processSetup.symbolicSampleSize == Vst::kSample64) processAudio<double> (data);
]=] [=[
        if ((data.numSamples != 0 || data.numInputs != 0 || data.numOutputs != 0) && hasBusArrays (data))
        {
            if      (processSetup.symbolicSampleSize == Vst::kSample32) processAudioInSlices<float>  (data);
            else if (processSetup.symbolicSampleSize == Vst::kSample64) processAudioInSlices<double> (data);
]=] "process's call of processAudio")

    _linvero_replace_once(text [=[
    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
]=] [=[
    // The block's parameter changes were applied before the first slice, and every slice sees the
    // block's process context. The plug-in takes and makes no MIDI: the block's MIDI buffer, empty,
    // serves every slice.
    static_assert (! JucePlugin_WantsMidiInput && ! JucePlugin_ProducesMidiOutput,
                   "slices would need the block's MIDI events split among them");

    template <typename FloatType>
    void processAudioInSlices (Vst::ProcessData& data)
    {
        if (data.numSamples <= sliceCapacity)
        {
            processAudio<FloatType> (data);
            return;
        }

        // A layout that does not fit the slice buses: silence, as for a layout JUCE cannot map.
        if (sliceCapacity <= 0 || ! pointSliceBuses<FloatType> (data, 0))
        {
            clearHostOutputs<FloatType> (data);
            return;
        }

        auto slice = data;
        slice.inputs  = sliceInputs.data();
        slice.outputs = sliceOutputs.data();

        for (int start = 0, remaining = data.numSamples; remaining > 0;)
        {
            const auto length = jmin (sliceCapacity, remaining);
            pointSliceBuses<FloatType> (data, start);
            slice.numSamples = length;
            processAudio<FloatType> (slice);

            start += length;
            remaining -= length;
        }
    }

    // Points the slice buses at the host's channels from the given frame on; false when the
    // host's buses or channels outnumber those of the plug-in's buses.
    template <typename FloatType>
    bool pointSliceBuses (Vst::ProcessData& data, int offset)
    {
        auto& channelPointers = getSliceChannels (detail::Tag<FloatType>{});
        size_t used = 0;

        const auto pointBuses = [&] (Vst::AudioBusBuffers* hostBuses, Steinberg::int32 numBuses,
                                     std::vector<Vst::AudioBusBuffers>& sliceBuses)
        {
            if ((size_t) numBuses > sliceBuses.size())
                return false;

            for (size_t i = 0; i < (size_t) numBuses; ++i)
            {
                auto& hostBus = hostBuses[i];
                auto& sliceBus = sliceBuses[i];
                auto** hostChannels = getAudioBusPointer (detail::Tag<FloatType>{}, hostBus);
                auto*& sliceChannels = getAudioBusPointer (detail::Tag<FloatType>{}, sliceBus);

                sliceBus.numChannels = hostBus.numChannels;
                sliceBus.silenceFlags = hostBus.silenceFlags;
                sliceChannels = nullptr;

                if (hostChannels == nullptr)
                    continue;

                if (hostBus.numChannels < 0 || (size_t) hostBus.numChannels > channelPointers.size() - used)
                    return false;

                sliceChannels = channelPointers.data() + used;
                used += (size_t) hostBus.numChannels;

                for (size_t channel = 0; channel < (size_t) hostBus.numChannels; ++channel)
                    sliceChannels[channel] = hostChannels[channel] != nullptr ? hostChannels[channel] + offset : nullptr;
            }

            return true;
        };

        return pointBuses (data.inputs,  data.numInputs,  sliceInputs)
            && pointBuses (data.outputs, data.numOutputs, sliceOutputs);
    }

    template <typename FloatType>
    static void clearHostOutputs (Vst::ProcessData& data)
    {
        if (data.outputs == nullptr)
            return;

        for (Steinberg::int32 bus = 0; bus < data.numOutputs; ++bus)
            if (auto** channels = getAudioBusPointer (detail::Tag<FloatType>{}, data.outputs[bus]))
                for (Steinberg::int32 channel = 0; channel < data.outputs[bus].numChannels; ++channel)
                    if (channels[channel] != nullptr)
                        FloatVectorOperations::clear (channels[channel], (size_t) data.numSamples);
    }

    auto& getSliceChannels (detail::Tag<float>)  { return sliceChannels32; }
    auto& getSliceChannels (detail::Tag<double>) { return sliceChannels64; }

    // Sized when the plug-in is prepared, so that slicing allocates nothing on the audio thread.
    void prepareSlices (int maxBlockSize)
    {
        const auto countChannels = [] (const std::vector<DynamicChannelMapping>& map)
        {
            return std::accumulate (map.begin(), map.end(), (size_t) 0,
                                    [] (size_t sum, const DynamicChannelMapping& bus) { return sum + bus.size(); });
        };

        const auto& inputMap  = bufferMapper.getInputMap();
        const auto& outputMap = bufferMapper.getOutputMap();
        const auto numChannels = countChannels (inputMap) + countChannels (outputMap);

        sliceInputs .resize (inputMap.size());
        sliceOutputs.resize (outputMap.size());
        sliceChannels32.resize (numChannels);
        sliceChannels64.resize (numChannels);
        sliceCapacity = maxBlockSize;
    }

    template <typename FloatType>
    void processAudio (Vst::ProcessData& data)
]=] "processAudio's start")

    _linvero_replace_once(text [=[
        bufferMapper.prepare (bufferSize);
]=] [=[
        bufferMapper.prepare (bufferSize);
        prepareSlices (bufferSize);
]=] "preparePlugin's buffer preparation")

    _linvero_replace_once(text [=[
    ClientBufferMapper bufferMapper;
]=] [=[
    ClientBufferMapper bufferMapper;

    int sliceCapacity = 0;
    std::vector<Vst::AudioBusBuffers> sliceInputs, sliceOutputs;
    std::vector<float*> sliceChannels32;
    std::vector<double*> sliceChannels64;
]=] "the buffer mapper member")

    # createComponentInstance: on Linux the processor is built under the message-manager lock, as
    # JUCE already deletes it (the host's thread is not JUCE's message thread there).
    _linvero_replace_once(text [=[
static FUnknown* createComponentInstance (Vst::IHostApplication* host)
{
    return static_cast<Vst::IAudioProcessor*> (new JuceVST3Component (host));
}
]=] [=[
static FUnknown* createComponentInstance (Vst::IHostApplication* host)
{
   #if JUCE_LINUX || JUCE_BSD
    const MessageManagerLock mmLock;
   #endif

    return static_cast<Vst::IAudioProcessor*> (new JuceVST3Component (host));
}
]=] "createComponentInstance")

    # VST3 view calls on Linux hold the message-manager lock: where the host's frame offers no run
    # loop, the plug-in's own thread stays JUCE's message thread and dispatches the editor's X
    # events, timers and messages while the host's UI thread calls the view (JUCE put the editor on
    # the desktop, sized it and asked its size there unlocked). Where a host run loop serves JUCE,
    # the UI thread is the message thread and the lock is granted at once. createView locks only
    # with a processor, which it holds meanwhile: the processor's initialiser keeps the
    # MessageManager and the message thread that grants the lock up. A controller not yet connected
    # to its component has neither, and no editor to make (nullptr, as JUCE answered).
    _linvero_replace_once(text [=[
    IPlugView* PLUGIN_API createView (const char* name) override
    {
]=] [=[
    IPlugView* PLUGIN_API createView (const char* name) override
    {
       #if JUCE_LINUX || JUCE_BSD
        const VSTComSmartPtr<JuceAudioProcessor> lockedProcessor = audioProcessor;

        if (lockedProcessor == nullptr)
            return nullptr;

        const MessageManagerLock mmLock;
       #endif

]=] "createView's lock")

    # attached() locks only after registerHandlerForFrame, which may stop (join) the plug-in's
    # thread, the one that would have granted the lock. removed() deletes the component under
    # JUCE's locked deleter before unregisterHandlerForFrame may start the thread again, and the
    # view's destructor deletes it so too; the rest of the destructor releases the view's
    # initialiser, message thread and event handler, which may stop or start the thread: unlocked.
    _linvero_replace_once(text [=[
            eventHandler->registerHandlerForFrame (plugFrame);
           #endif
]=] [=[
            eventHandler->registerHandlerForFrame (plugFrame);
            const MessageManagerLock mmLock; // after the switch: it may join the thread that grants it
           #endif
]=] "attached's lock")

    foreach(call IN ITEMS
            "onSize (ViewRect* newSize)"
            "getSize (ViewRect* size)"
            "canResize()"
            "checkSizeConstraint (ViewRect* rectToCheck)"
            "setContentScaleFactor ([[maybe_unused]] const Steinberg::IPlugViewContentScaleSupport::ScaleFactor factor)")
        _linvero_replace_once(text "
        tresult PLUGIN_API ${call} override
        {
" "
        tresult PLUGIN_API ${call} override
        {
           #if JUCE_LINUX || JUCE_BSD
            const MessageManagerLock mmLock;
           #endif

" "${call}'s lock")
    endforeach()

    # setFrame: the message thread reads the frame where the editor asks the host for another size.
    _linvero_replace_once(text [=[
        tresult PLUGIN_API isPlatformTypeSupported (FIDString type) override
        {
]=] [=[
        tresult PLUGIN_API setFrame (IPlugFrame* frame) override
        {
           #if JUCE_LINUX || JUCE_BSD
            const MessageManagerLock mmLock;
           #endif

            return Vst::EditorView::setFrame (frame);
        }

        tresult PLUGIN_API isPlatformTypeSupported (FIDString type) override
        {
]=] "the view's setFrame")

    # A frame without a run loop is served by the plug-in's own message thread, the view calls
    # locking the message manager: JUCE handled it so too, but its debug build stopped the host there.
    _linvero_replace_once(text [=[
            plugFrame->queryInterface (Steinberg::Linux::IRunLoop::iid, (void**) &runLoop);

        jassert (runLoop != nullptr);
        return runLoop;
]=] [=[
            plugFrame->queryInterface (Steinberg::Linux::IRunLoop::iid, (void**) &runLoop);

        return runLoop;
]=] "the assertion of a frame's run loop")

    # EventHandler: when a view is removed from the last host frame whose run loop served JUCE's
    # messages, the plug-in's message thread starts again. JUCE stopped it when the host's UI
    # thread took over and started it only when the last view was released, so a view removed but
    # kept left nothing to dispatch messages and timers, and every MessageManagerLock waited for
    # ever. One frame's run loop is dropped once per removed view (JUCE dropped every view's).
    _linvero_replace_once(text [=[
    void unregisterHandlerForFrame (IPlugFrame* plugFrame)
    {
        if (auto* runLoop = getRunLoopFromFrame (plugFrame))
            refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });
    }
]=] [=[
    void unregisterHandlerForFrame (IPlugFrame* plugFrame)
    {
        if (auto* runLoop = getRunLoopFromFrame (plugFrame))
        {
            refreshAttachedEventLoop ([this, runLoop]
                                      {
                                          const auto found = hostRunLoops.find (runLoop);

                                          if (found != hostRunLoops.end())
                                              hostRunLoops.erase (found);
                                      });

            if (hostRunLoops.empty() && ! messageThread->isRunning())
                hostMessageThreadState.setStateWithAction (HostMessageThreadAttached::no,
                                                           [this] { messageThread->start(); });
        }
    }
]=] "EventHandler's removal of a frame")

    # JuceAudioProcessor, which owns the processor, holds a JUCE initialiser of its own and deletes
    # the processor under the message-manager lock, on whichever host thread releases it last (the
    # component, the controller or a view). JUCE deleted it without the lock, after the component's
    # initialiser may have shut JUCE down.
    _linvero_replace_once(text [=[
    virtual ~JuceAudioProcessor() = default;
]=] [=[
    virtual ~JuceAudioProcessor()
    {
       #if JUCE_LINUX || JUCE_BSD
        const MessageManagerLock mmLock;
       #endif

        audioProcessor = nullptr;
    }
]=] "JuceAudioProcessor's destructor")

    _linvero_replace_once(text [=[
    std::atomic<int> refCount { 0 };
    std::unique_ptr<AudioProcessor> audioProcessor;
]=] [=[
   #if JUCE_LINUX || JUCE_BSD
    ::linvero_guards::LockedInitialiser<ScopedJuceInitialiser_GUI, SharedResourcePointer<MessageThread>> processorInitialiser;
   #else
    ::linvero_guards::LockedInitialiser<ScopedJuceInitialiser_GUI> processorInitialiser;
   #endif
    std::atomic<int> refCount { 0 };
    std::unique_ptr<AudioProcessor> audioProcessor;
]=] "JuceAudioProcessor's processor member")

    # JuceVST3Editor keeps the processor it edits until the view is released: the host may release
    # the view after the component and the controller (JUCE's view then deleted the editor of a
    # deleted processor), and attach it after the controller's terminate dropped the processor.
    _linvero_replace_once(text [=[
              owner (&ec),
              pluginInstance (*p.get())
]=] [=[
              owner (&ec),
              editedProcessor (&p),
              pluginInstance (*p.get())
]=] "JuceVST3Editor's constructor")

    _linvero_replace_once(text [=[
        VSTComSmartPtr<JuceVST3EditController> owner;
        AudioProcessor& pluginInstance;
]=] [=[
        VSTComSmartPtr<JuceVST3EditController> owner;
        VSTComSmartPtr<JuceAudioProcessor> editedProcessor;
        AudioProcessor& pluginInstance;
]=] "JuceVST3Editor's processor member")

    _linvero_replace_once(text [=[
                    editorHostContext = std::make_unique<EditorHostContext> (*owner.owner->audioProcessor,
]=] [=[
                    editorHostContext = std::make_unique<EditorHostContext> (*owner.editedProcessor,
]=] "ContentWrapperComponent's host context")

    # Every JUCE initialiser of the wrapper is built and destroyed under one lock.
    _linvero_lock_library_initialisers(3)

    # The message thread ends without refusing the MessageManager's later messages.
    _linvero_guard_message_thread()

    set(text "${text}" PARENT_SCOPE)
endfunction()

function(linvero_use_guarded_vst3_wrapper plugin_target)
    linvero_use_guarded_juce_wrapper(${plugin_target} VST3
        juce_audio_plugin_client_VST3.cpp VST3/juce_VST3_Wrapper.cpp _linvero_guard_vst3_wrapper
        PRELUDE "#include \"plugin/Vst3PrivateData.h\"" "#include \"plugin/LockedInitialiser.h\""
                "#include \"core/RefusableState.h\""
        SOURCES "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Vst3PrivateData.cpp")
endfunction()
