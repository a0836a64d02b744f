/*
 * Gives tests the raw VST3 component behind a JUCE-hosted instance, and a read-only IBStream whose
 * bytes come from a derived class. ReadStream keeps one read position that read advances and seek
 * moves. Every read is clamped to getContentSize before copyContent is asked for bytes, and
 * MemoryReadStream serves those bytes from a MemoryBlock.
 */
#include "RawVst3.h"

#include <cstring>

namespace raw_vst3
{
using namespace Steinberg;

Vst::IComponent* getComponent (juce::AudioPluginInstance& instance)
{
    struct Visitor : public juce::ExtensionsVisitor
    {
        // Only a VST3 instance calls this; for any other format the visitor keeps its nullptr.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Vst::IComponent* component = nullptr;
    };

    Visitor visitor;
    instance.getExtensions (visitor);
    return visitor.component;
}

tresult PLUGIN_API ReadStream::queryInterface (const TUID iid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, FUnknown_iid) || FUnknownPrivate::iidEqual (iid, IBStream_iid))
    {
        // Each interface handed out gets a reference, because the caller releases what
        // queryInterface returns.
        addRef();
        *obj = static_cast<IBStream*> (this);
        return kResultOk;
    }

    // When the stream was not made sizeable, this query falls through to kNoInterface.
    if (sizeable && FUnknownPrivate::iidEqual (iid, ISizeableStream_iid))
    {
        addRef();
        *obj = static_cast<ISizeableStream*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ReadStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // Clamps the request to the bytes left. With 10 bytes, position 8 and 5 asked, 2 are given; a
    // negative request gives 0.
    const auto numGiven = (int32) juce::jlimit ((int64) 0, getContentSize() - position, (int64) numBytes);

    if (numGiven > 0)
        copyContent (position, static_cast<char*> (buffer), numGiven);

    position += numGiven;
    // This counts every byte given over all reads, and seeking back does not reduce it.
    numBytesGiven += numGiven;

    if (numBytesRead != nullptr)
        *numBytesRead = numGiven;

    return kResultOk;
}

tresult PLUGIN_API ReadStream::write (void*, int32, int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;

    return kResultFalse;
}

tresult PLUGIN_API ReadStream::seek (int64 pos, int32 mode, int64* result)
{
    // Any mode other than set or current counts from the end. A target outside 0..size is refused
    // and leaves the position as it was.
    const auto base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? position : getContentSize());

    if (base + pos < 0 || base + pos > getContentSize())
        return kResultFalse;

    position = base + pos;

    if (result != nullptr)
        *result = position;

    return kResultOk;
}

tresult PLUGIN_API ReadStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API ReadStream::getStreamSize (int64& size)
{
    size = getContentSize();
    return kResultOk;
}

void MemoryReadStream::copyContent (int64 position, char* destination, int32 numBytes) const
{
    // read's clamp keeps position plus numBytes within data, so no bounds check is needed here.
    std::memcpy (destination, static_cast<const char*> (data.getData()) + position, (size_t) numBytes);
}
} // namespace raw_vst3
