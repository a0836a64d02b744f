# JUCE's VST2 wrapper frees the chunk it last gave the host (effGetChunk) before it
# reads the chunk the host hands it (effSetChunk), which may be that very chunk, and
# about 2 s after giving it while an editor is open (its housekeeping timer), while the
# host may still read it; it truncates the host's size to 32 bits; it writes a pin's
# labels one byte past their arrays (label[64], shortLabel[8]), the short one past the end of the
# VstPinProperties struct of an fst-based host; it makes the temporary channels for outputs
# a host leaves out or shares on the audio thread, sized by the block size of that moment,
# and writes past them when the host raises the size while resumed or sends longer blocks.
# linvero_use_guarded_vst2_wrapper() compiles, for the VST2 plug-in, a guarded copy of
# the installed wrapper in place of the original (see JuceGuards.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/JuceGuards.cmake)

# The guards, applied to the wrapper's text in the variable text.
function(_linvero_guard_vst2_wrapper)

    # handleSetData: a size outside 1 .. 2^31 - 1 restores nothing (it was truncated to its low 32 bits).
    _linvero_replace_once(text [=[
            int32 byteSize = (int32) args.value;
]=] [=[
            int32 byteSize = (args.value > 0 && args.value <= std::numeric_limits<int32>::max()) ? (int32) args.value : 0;
]=] "handleSetData's size")

    # handleSetData: the chunk of the last effGetChunk, which the host may hand back and read again,
    # is kept (JUCE freed it before reading the host's chunk); the next effGetChunk or effClose frees it.
    _linvero_replace_once(text [=[
            {
                const ScopedLock lock (stateInformationLock);

                chunkMemory.reset();
                chunkMemoryTime = 0;
            }

            if (byteSize > 0 && data != nullptr)
]=] [=[
            if (byteSize > 0 && data != nullptr)
]=] "handleSetData's release of the chunk memory")

    # timerCallback: the chunk of the last effGetChunk is no longer freed once it is 2 s old (the
    # timer runs while an editor is open); a host may read it later, as a background save does.
    _linvero_replace_once(text [=[
        {
            ScopedLock lock (stateInformationLock);

            if (chunkMemoryTime > 0
                 && chunkMemoryTime < juce::Time::getApproximateMillisecondCounter() - 2000
                 && ! recursionCheck)
            {
                chunkMemory.reset();
                chunkMemoryTime = 0;
            }
        }

]=] "" "timerCallback's release of the chunk memory")

    # getPinProperties: each label with its terminating zero fits in its array.
    _linvero_replace_once(text [=[
            label.copyToUTF8 (properties.label, (size_t) (Vst2::kVstMaxLabelLen + 1));
            label.copyToUTF8 (properties.shortLabel, (size_t) (Vst2::kVstMaxShortLabelLen + 1));
]=] [=[
            label.copyToUTF8 (properties.label, (size_t) Vst2::kVstMaxLabelLen);
            label.copyToUTF8 (properties.shortLabel, (size_t) Vst2::kVstMaxShortLabelLen);
]=] "getPinProperties' label lengths")

    # The temporary channels (for outputs a host leaves out or shares) are taken from room made
    # at resume for every output, of the block size resume prepared with (at most 16384 frames);
    # JUCE allocated each on the audio thread for the first block that needed it, of twice the
    # block size of that moment, and kept it until the next suspend or resume.
    _linvero_replace_once(text [=[
        void release() noexcept
        {
            for (auto* c : tempChannels)
                delete[] c;

            tempChannels.clear();
        }

        HeapBlock<FloatType*> channels;
        Array<FloatType*> tempChannels;  // see note in processReplacing()
        juce::AudioBuffer<FloatType> processTempBuffer;
]=] [=[
        void release() noexcept
        {
            tempChannels.clear();
            spareChannels.free();
            capacity = 0;
        }

        void allocate (int numChannels, int32 numFrames)
        {
            capacity = jlimit ((int32) 1, (int32) 16384, numFrames);
            spareChannels.calloc ((size_t) jmax (1, numChannels) * (size_t) capacity);
        }

        FloatType* getSpareChannel (int index) const noexcept
        {
            return spareChannels.get() + (size_t) index * (size_t) capacity;
        }

        HeapBlock<FloatType*> channels;
        Array<FloatType*> tempChannels;  // see note in processReplacing()
        juce::AudioBuffer<FloatType> processTempBuffer;
        HeapBlock<FloatType> spareChannels;
        int32 capacity = 0; // frames of each spare channel; 0 while suspended
]=] "the temporary channels' storage")

    _linvero_replace_once(text [=[
            deleteTempChannels();

            processor->prepareToPlay (currentRate, currentBlockSize);
]=] [=[
            deleteTempChannels();
            floatTempBuffers .allocate (vstEffect.numOutputs, currentBlockSize);
            doubleTempBuffers.allocate (vstEffect.numOutputs, currentBlockSize);

            processor->prepareToPlay (currentRate, currentBlockSize);
]=] "resume's temporary channels")

    _linvero_replace_once(text [=[
                            chan = new FloatType [(size_t) blockSize * 2];
]=] [=[
                            chan = tmpBuffers.getSpareChannel (i);
]=] "the temporary channels' allocation")

    # processReplacing: a block longer than the temporary channels (the size resume prepared
    # with, whatever effSetBlockSize said since) goes to the processor in slices of at most
    # their length; a negative length processes nothing, and a block between a suspend and
    # the next resume is silence (JUCE wrote into the channel arrays it had freed). The slices
    # see the block's position, and its MIDI events go with the first: the plug-in takes no
    # MIDI and follows only whether the host plays.
    _linvero_replace_once(text [=[
    template <typename FloatType>
    void internalProcessReplacing (FloatType** inputs, FloatType** outputs,
                                   int32 numSamples, VstTempBuffers<FloatType>& tmpBuffers)
    {
        const bool isMidiEffect = processor->isMidiEffect();

        if (firstProcessCallback)
        {
            firstProcessCallback = false;

            // if this fails, the host hasn't called resume() before processing
            jassert (isProcessing);

            // (tragically, some hosts actually need this, although it's stupid to have
            //  to do it here.)
            if (! isProcessing)
                resume();

            processor->setNonRealtime (isProcessLevelOffline());

           #if JUCE_WINDOWS
            if (getHostType().isWavelab())
            {
                int priority = GetThreadPriority (GetCurrentThread());

                if (priority <= THREAD_PRIORITY_NORMAL && priority >= THREAD_PRIORITY_LOWEST)
                    processor->setNonRealtime (true);
            }
           #endif
        }
]=] [=[
    template <typename FloatType>
    void internalProcessReplacing (FloatType** inputs, FloatType** outputs,
                                   int32 numSamples, VstTempBuffers<FloatType>& tmpBuffers)
    {
        if (numSamples < 0)
            return;

        if (firstProcessCallback)
        {
            firstProcessCallback = false;

            // if this fails, the host hasn't called resume() before processing
            jassert (isProcessing);

            // (tragically, some hosts actually need this, although it's stupid to have
            //  to do it here.)
            if (! isProcessing)
                resume();

            processor->setNonRealtime (isProcessLevelOffline());

           #if JUCE_WINDOWS
            if (getHostType().isWavelab())
            {
                int priority = GetThreadPriority (GetCurrentThread());

                if (priority <= THREAD_PRIORITY_NORMAL && priority >= THREAD_PRIORITY_LOWEST)
                    processor->setNonRealtime (true);
            }
           #endif
        }

        constexpr int maxSlicedChannels = 64;
        const auto sliceLength = tmpBuffers.capacity;
        const auto numIn  = processor->getTotalNumInputChannels();
        const auto numOut = processor->getTotalNumOutputChannels();

        if (sliceLength <= 0)
        {
            if (outputs != nullptr)
                for (int i = 0; i < numOut; ++i)
                    if (outputs[i] != nullptr)
                        FloatVectorOperations::clear (outputs[i], numSamples);

            return;
        }

        if (numSamples <= sliceLength || inputs == nullptr || outputs == nullptr
            || numIn > maxSlicedChannels || numOut > maxSlicedChannels)
        {
            internalProcessReplacingSlice (inputs, outputs, numSamples, tmpBuffers);
            return;
        }

        FloatType* sliceInputs[maxSlicedChannels];
        FloatType* sliceOutputs[maxSlicedChannels];

        for (int32 start = 0; start < numSamples; start += sliceLength)
        {
            for (int i = 0; i < numIn; ++i)
                sliceInputs[i] = inputs[i] != nullptr ? inputs[i] + start : nullptr;

            for (int i = 0; i < numOut; ++i)
                sliceOutputs[i] = outputs[i] != nullptr ? outputs[i] + start : nullptr;

            internalProcessReplacingSlice (sliceInputs, sliceOutputs, jmin (sliceLength, numSamples - start), tmpBuffers);
        }
    }

    template <typename FloatType>
    void internalProcessReplacingSlice (FloatType** inputs, FloatType** outputs,
                                        int32 numSamples, VstTempBuffers<FloatType>& tmpBuffers)
    {
        const bool isMidiEffect = processor->isMidiEffect();
]=] "processReplacing's slices")

    # Every JUCE initialiser of the wrapper is built and destroyed under one lock.
    _linvero_lock_library_initialisers(2)

    # The message thread ends without refusing the MessageManager's later messages.
    _linvero_guard_message_thread()

    # The entry point builds the processor and its wrapper under the message-manager lock, as
    # ~JuceVSTWrapper deletes them. JUCE made the calling thread the message thread instead
    # (a host-driven event loop), which holds for the first of several threads only; a second
    # thread's lock would then wait for that loop to end while holding it up.
    _linvero_replace_once(text [=[
           #if JUCE_LINUX || JUCE_BSD
            SharedResourcePointer<HostDrivenEventLoop> hostDrivenEventLoop;
           #endif

            try
            {
                if (audioMaster (nullptr, Vst2::audioMasterVersion, 0, 0, nullptr, 0) != 0)
                {
]=] [=[
            try
            {
                if (audioMaster (nullptr, Vst2::audioMasterVersion, 0, 0, nullptr, 0) != 0)
                {
                   #if JUCE_LINUX || JUCE_BSD
                    const MessageManagerLock mmLock;
                   #endif

]=] "pluginEntryPoint's event loop")

    # The plug-in's message thread stays JUCE's message thread while editors are open: the editor
    # calls (effEditGetRect, effEditOpen, effEditClose, the content scale) take the message-manager
    # lock on the host's UI thread, the plug-in's thread dispatches the editor's X events, messages
    # and timers, and effEditIdle only makes the calls kept for the host (below). JUCE made the
    # host's UI thread the message thread for as long as an editor was open (HostDrivenEventLoop),
    # so that making or closing an instance on another thread waited for the UI thread's next
    # effEditIdle, and the UI thread set the message thread's id while other threads read it.
    _linvero_replace_once(text [=[
       #if JUCE_LINUX || JUCE_BSD
        SharedResourcePointer<HostDrivenEventLoop> hostEventLoop;
       #endif

]=] "" "EditorCompWrapper's event loop")

    # Each editor call sends, once its lock is released, what was kept for the host's editor
    # thread meanwhile (see below).
    _linvero_replace_each(text [=[
       #if JUCE_LINUX || JUCE_BSD
        SharedResourcePointer<HostDrivenEventLoop> hostDrivenEventLoop;
       #else
        const MessageManagerLock mmLock;
       #endif
]=] [=[
        const KeptHostCallsSender keptHostCalls { *this }; // after the lock is released
        const MessageManagerLock mmLock;
]=] 4 "the editor calls' event loop")

    _linvero_replace_once(text [=[
       #if JUCE_LINUX || JUCE_BSD
        SharedResourcePointer<HostDrivenEventLoop> hostDrivenEventLoop;
        hostDrivenEventLoop->processPendingEvents();
       #endif
]=] "" "effEditIdle's event loop")

    # While an editor is open, calls into the host wait for the host's editor thread (the thread of
    # effEditOpen), where hosts answer them (a handler of audioMasterSizeWindow resizes the host's own
    # widgets). With the plug-in's thread as the message thread, the editor's resizeHostWindow (after
    # the host or the window manager resized the editor's window) and the HostChangeUpdater's display
    # updates ran there. While an editor is open such a call is only kept (for the size, only that the
    # editor's latest size is to be sent), on the message thread or in an editor call under the
    # message-manager lock, and made on the host's editor thread by the next editor call (effEditIdle,
    # effEditGetRect, effEditOpen, the content scale) after its lock is released: the handlers may wait
    # for a host thread that makes or closes an instance, which needs the lock. What needs the lock
    # (the editor's size) is read under it first. effEditClose drops the size of the window that goes
    # and sends the kept display updates on its own thread. The message thread only keeps, never waits.
    # The send of a size makes no X request: resizeHostWindow resized the editor's own window when it
    # kept the size, and JUCE's fallback for a host that refuses the size (setSize, under
    # resizingParent) is posted to the message thread (a UI thread's Xlib calls would leave requests
    # unsent and read the editor's events off its queue). The processor has no parameters: no gesture
    # or automation comes from the message thread.
    _linvero_replace_once(text [=[
            bool sizeWasSuccessful = false;

            if (auto host = wrapper.hostCallback)
]=] [=[
            // Kept for the host's editor thread (sendKeptHostSize): the host is asked there.
            bool sizeWasSuccessful = wrapper.keepForHostEditorThread (wrapper.hostSizeKept);

            if (auto host = sizeWasSuccessful ? nullptr : wrapper.hostCallback)
]=] "resizeHostWindow's thread")

    _linvero_replace_once(text [=[
        void setContentScaleFactor (float scale)
        {
]=] [=[
        // Under the message-manager lock: the editor's latest size in the host's units, for
        // sendKeptHostSize; false without a host window.
        bool getKeptHostSize (int& newWidth, int& newHeight, SafePointer<EditorCompWrapper>& editor)
        {
            if (getEditorComp() == nullptr || hostWindow == HostWindowType{})
                return false;

            const auto bounds = getSizeToContainChild();
            const auto rect = convertToHostBounds ({ 0, 0, (int16) bounds.getHeight(), (int16) bounds.getWidth() });
            newWidth = rect.right - rect.left;
            newHeight = rect.bottom - rect.top;
            editor = this;
            return true;
        }

        // On the host's editor thread, without the message-manager lock: asks the host for a kept
        // size, as resizeHostWindow does. JUCE's fallback for a host that refuses it (setSize) goes
        // to the message thread.
        static void sendKeptHostSize (JuceVSTWrapper& wrapper, SafePointer<EditorCompWrapper> editor, int newWidth, int newHeight)
        {
            bool sizeWasSuccessful = false;

            if (auto host = wrapper.hostCallback)
            {
                auto status = host (wrapper.getAEffect(), Vst2::audioMasterCanDo, 0, 0, const_cast<char*> ("sizeWindow"), 0);

                if (status == (pointer_sized_int) 1 || getHostType().isAbletonLive())
                    sizeWasSuccessful = (host (wrapper.getAEffect(), Vst2::audioMasterSizeWindow,
                                               newWidth, newHeight, nullptr, 0) != 0);
            }

            // (Currently, all linux hosts support sizeWindow, so this should never need to happen)
            if (! sizeWasSuccessful)
                MessageManager::callAsync ([editor, newWidth, newHeight]
                                           {
                                               if (editor != nullptr)
                                               {
                                                   const ScopedValueSetter<bool> setter (editor->resizingParent, true);
                                                   editor->setSize (newWidth, newHeight);
                                               }
                                           });
        }

        void setContentScaleFactor (float scale)
        {
]=] "the editor's kept size")

    _linvero_replace_once(text [=[
    private:
        void handleAsyncUpdate() override
        {
            const auto callbacksToFire = callbackBits.exchange (0);
]=] [=[
        void handleAsyncUpdate() override
        {
            if (! owner.keepForHostEditorThread (owner.hostChangesKept))
                sendChanges();
        }

        // On the host's editor thread while an editor is open (sendKeptHostCalls).
        void sendChanges()
        {
            const auto callbacksToFire = callbackBits.exchange (0);
]=] "HostChangeUpdater's thread")

    _linvero_replace_once(text [=[
        static constexpr auto audioMasterUpdateDisplayBit = 1 << 0;
]=] [=[
    private:
        static constexpr auto audioMasterUpdateDisplayBit = 1 << 0;
]=] "HostChangeUpdater's private part")

    _linvero_replace_once(text [=[
    pointer_sized_int handleEditIdle()
    {

        return 0;
    }
]=] [=[
    pointer_sized_int handleEditIdle()
    {
        sendKeptHostCalls();
        return 0;
    }

    // True when a call into the host is kept for the host's editor thread (an editor is open); kept
    // is set then. On the message thread or under the message-manager lock.
    bool keepForHostEditorThread (std::atomic<bool>& kept)
    {
        if (hostEditorThread.load() == nullptr)
            return false;

        kept = true;
        return true;
    }

    // Makes the calls kept for the host's editor thread, when this is that thread (the display
    // updates also on a thread that closed the editor); without the message-manager lock, which
    // it takes only to read the editor's size.
    void sendKeptHostCalls()
    {
        const auto editorThread = hostEditorThread.load();

        if (editorThread != nullptr && editorThread != Thread::getCurrentThreadId())
            return;

        if (hostChangesKept.exchange (false))
            hostChangeUpdater.sendChanges();

        if (editorThread != nullptr && hostSizeKept.exchange (false))
        {
            int newWidth = 0, newHeight = 0;
            Component::SafePointer<EditorCompWrapper> editor;
            bool hasSize = false;

            {
                const MessageManagerLock mmLock;
                hasSize = editorComp != nullptr && editorComp->getKeptHostSize (newWidth, newHeight, editor);
            }

            if (hasSize)
                EditorCompWrapper::sendKeptHostSize (*this, editor, newWidth, newHeight);
        }
    }

    // Declared ahead of an editor call's message-manager lock: sends what was kept once the lock is
    // released.
    struct KeptHostCallsSender
    {
        ~KeptHostCallsSender() { wrapper.sendKeptHostCalls(); }
        JuceVSTWrapper& wrapper;
    };

    std::atomic<Thread::ThreadID> hostEditorThread { nullptr }; // from effEditOpen to effEditClose
    std::atomic<bool> hostSizeKept { false }, hostChangesKept { false };
]=] "effEditIdle's kept host calls")

    _linvero_replace_once(text [=[
        const MessageManagerLock mmLock;
        jassert (! recursionCheck);
]=] [=[
        const MessageManagerLock mmLock;
        hostEditorThread = Thread::getCurrentThreadId();
        jassert (! recursionCheck);
]=] "effEditOpen's host editor thread")

    _linvero_replace_once(text [=[
        const MessageManagerLock mmLock;

        deleteEditor (true);
]=] [=[
        const MessageManagerLock mmLock;
        hostSizeKept = false; // the editor's window goes
        hostEditorThread = nullptr;

        deleteEditor (true);
]=] "effEditClose's end of the host editor thread")

    set(text "${text}" PARENT_SCOPE)
endfunction()

function(linvero_use_guarded_vst2_wrapper plugin_target)
    linvero_use_guarded_juce_wrapper(${plugin_target} VST
        juce_audio_plugin_client_VST2.cpp VST/juce_VST_Wrapper.cpp _linvero_guard_vst2_wrapper
        PRELUDE "#include \"plugin/LockedInitialiser.h\"")
endfunction()
