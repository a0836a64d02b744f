#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>

/**
    The raw VST3 interfaces of an instance that JUCE's VST3 host made, for tests that talk to
    the plug-in as a host does without JUCE's hosting code in between.

    Threads: the message thread, as a host calls these interfaces.
*/
namespace raw_vst3
{
/** The instance's VST3 component, or nullptr when the instance is no VST3 plug-in. Valid while the instance lives. */
Steinberg::Vst::IComponent* getComponent (juce::AudioPluginInstance& instance);

/**
    A read-only host stream over content that a derived class provides. Reads give as much as
    asked up to the end; it seeks and tells; writes are refused. It offers ISizeableStream only
    when made sizeable. It counts references but never deletes itself: the test owns it.
*/
class ReadStream : public Steinberg::IBStream,
                   public Steinberg::ISizeableStream
{
public:
    explicit ReadStream (bool offersSize = true) : sizeable (offersSize) {}
    virtual ~ReadStream() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --refCount; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kResultFalse; }

    /** The bytes that reads have given so far. */
    Steinberg::int64 getNumBytesGiven() const noexcept { return numBytesGiven; }

protected:
    /** The number of bytes the stream holds. */
    virtual Steinberg::int64 getContentSize() const = 0;

    /** Copies content from the position, which lies within it together with the bytes asked for. */
    virtual void copyContent (Steinberg::int64 position, char* destination, Steinberg::int32 numBytes) const = 0;

private:
    const bool sizeable;
    std::atomic<int> refCount { 1 };
    Steinberg::int64 position = 0;
    Steinberg::int64 numBytesGiven = 0;
};

/** A ReadStream over a block of memory. */
class MemoryReadStream : public ReadStream
{
public:
    explicit MemoryReadStream (juce::MemoryBlock content, bool offersSize = true)
        : ReadStream (offersSize), data (std::move (content)) {}

protected:
    Steinberg::int64 getContentSize() const override { return (Steinberg::int64) data.getSize(); }
    void copyContent (Steinberg::int64 position, char* destination, Steinberg::int32 numBytes) const override;

private:
    juce::MemoryBlock data;
};
} // namespace raw_vst3
