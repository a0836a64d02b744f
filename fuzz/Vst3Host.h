// The host side of the VST3 fuzz program and of its seed maker: the built VST3 deliverable
// loaded through its module and factory as a Linux host loads it, and a host stream whose
// behaviour the first bytes of an input choose.
#pragma once

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vst3_host
{
using namespace Steinberg;

inline bool sameIid (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

/**
    How a host stream answers, chosen by the first bytes of an input (headerSize + the number of
    pieces); the state follows them.

    Byte 0 holds the flags below, bits 2 and 3 the size it reports; bytes 1 to 3 a signed 24-bit
    little-endian number for that size; byte 4 the number of pieces, then the pieces: each read
    gives at most the next piece's number of bytes (0: as many as asked), in a cycle.
*/
struct StreamBehaviour
{
    enum Flag : uint8_t
    {
        offersSize      = 1 << 0, // the stream offers ISizeableStream
        sizeFails       = 1 << 1, // getStreamSize answers kResultFalse
        readsAnswerFalse = 1 << 4, // reads that give bytes answer kResultFalse, as some hosts do
        endAnswersError = 1 << 5, // a read at the end answers kResultFalse and sets no count
        seekFails       = 1 << 6, // seek answers kResultFalse
        endCountsMinusOne = 1 << 7 // a read at the end sets its count to -1
    };

    enum SizeReport : uint8_t
    {
        exactSize,    // the bytes it holds
        lessBy,       // the bytes it holds less the number
        moreBy,       // the bytes it holds plus the number
        numberAlone   // the number
    };

    static constexpr size_t headerSize = 5;

    uint8_t flags = offersSize;
    SizeReport sizeReport = exactSize;
    int32_t number = 0;
    std::vector<uint8_t> pieces;

    bool has (Flag flag) const noexcept { return (flags & flag) != 0; }

    /** Reads the behaviour from the start of an input; gives where the state starts, or 0 when the input is too short. */
    size_t parse (const uint8_t* data, size_t size)
    {
        if (size < headerSize || size < headerSize + data[4])
            return 0;

        flags = (uint8_t) (data[0] & ~0x0c);
        sizeReport = (SizeReport) ((data[0] >> 2) & 3);
        const auto raw = (uint32_t) data[1] | ((uint32_t) data[2] << 8) | ((uint32_t) data[3] << 16);
        number = (int32_t) (raw << 8) >> 8;
        pieces.assign (data + headerSize, data + headerSize + data[4]);
        return headerSize + data[4];
    }

    /** The bytes that parse() reads back as this behaviour. */
    std::vector<uint8_t> encode() const
    {
        const auto raw = (uint32_t) number;
        std::vector<uint8_t> out { (uint8_t) ((flags & ~0x0c) | (sizeReport << 2)),
                                   (uint8_t) raw, (uint8_t) (raw >> 8), (uint8_t) (raw >> 16),
                                   (uint8_t) pieces.size() };
        out.insert (out.end(), pieces.begin(), pieces.end());
        return out;
    }
};

/**
    A host's stream over bytes it holds, behaving as a StreamBehaviour says; writes are taken
    whole. It counts no references: the caller owns it and outlives every use.
*/
class HostStream : public IBStream,
                   public ISizeableStream
{
public:
    explicit HostStream (std::vector<char> content = {}, StreamBehaviour how = {})
        : bytes (std::move (content)), behaviour (std::move (how)) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto available = (int64) bytes.size() - position;

        if (numBytes > 0 && available <= 0)
        {
            if (numBytesRead != nullptr && behaviour.has (StreamBehaviour::endCountsMinusOne))
                *numBytesRead = -1;
            else if (numBytesRead != nullptr && ! behaviour.has (StreamBehaviour::endAnswersError))
                *numBytesRead = 0;

            return behaviour.has (StreamBehaviour::endAnswersError) ? kResultFalse : kResultOk;
        }

        auto numGiven = (int32) std::clamp<int64> (numBytes, 0, std::max<int64> (available, 0));

        if (! behaviour.pieces.empty())
        {
            const auto piece = behaviour.pieces[numReads++ % behaviour.pieces.size()];

            if (piece != 0)
                numGiven = std::min<int32> (numGiven, piece);
        }

        if (numGiven > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) numGiven);

        position += numGiven;

        if (numBytesRead != nullptr)
            *numBytesRead = numGiven;

        return numGiven > 0 && behaviour.has (StreamBehaviour::readsAnswerFalse) ? kResultFalse : kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0 || buffer == nullptr)
            return kInvalidArgument;

        if (position + numBytes > (int64) bytes.size())
            bytes.resize ((size_t) (position + numBytes));

        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        if (behaviour.has (StreamBehaviour::seekFails))
            return kResultFalse;

        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.size();

        if (base + pos < 0 || base + pos > (int64) bytes.size())
            return kResultFalse;

        position = base + pos;

        if (result != nullptr)
            *result = position;

        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;

        *pos = position;
        return kResultOk;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        if (behaviour.has (StreamBehaviour::sizeFails))
            return kResultFalse;

        const auto held = (int64) bytes.size();
        size = behaviour.sizeReport == StreamBehaviour::lessBy  ? held - behaviour.number
             : behaviour.sizeReport == StreamBehaviour::moreBy  ? held + behaviour.number
             : behaviour.sizeReport == StreamBehaviour::numberAlone ? (int64) behaviour.number
                                                                   : held;
        return kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return kResultFalse; }

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (sameIid (queried, FUnknown_iid) || sameIid (queried, IBStream_iid))
        {
            *obj = static_cast<IBStream*> (this);
            return kResultOk;
        }

        if (behaviour.has (StreamBehaviour::offersSize) && sameIid (queried, ISizeableStream_iid))
        {
            *obj = static_cast<ISizeableStream*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    const std::vector<char>& getBytes() const noexcept { return bytes; }

private:
    std::vector<char> bytes;
    StreamBehaviour behaviour;
    int64 position = 0;
    size_t numReads = 0;
};

/** The host application handed to the component. */
class HostApplication : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char text[] = "Linvero fuzz host";
        std::fill (name, name + 128, (Vst::TChar) 0);
        std::copy (text, text + sizeof (text) - 1, name);
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (sameIid (queried, FUnknown_iid) || sameIid (queried, Vst::IHostApplication_iid))
        {
            *obj = static_cast<Vst::IHostApplication*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

/** The module of a built VST3 plug-in, entered as a Linux host enters it, and one initialised component of it. */
class Plugin
{
public:
    explicit Plugin (const char* moduleFile)
    {
        handle = dlopen (moduleFile, RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        if (auto* entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")))
            entered = entry (handle);

        if (auto* getFactory = reinterpret_cast<IPluginFactory* (PLUGIN_API*) ()> (dlsym (handle, "GetPluginFactory")))
            factory = getFactory();

        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            PClassInfo info;

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy (classId, info.cid, sizeof (TUID));

                if (factory->createInstance (classId, Vst::IComponent_iid, reinterpret_cast<void**> (&component)) != kResultOk)
                    component = nullptr;

                break;
            }
        }

        if (component != nullptr && component->initialize (&host) != kResultOk)
        {
            component->release();
            component = nullptr;
        }
    }

    ~Plugin()
    {
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        if (factory != nullptr)
            factory->release();

        if (entered)
            if (auto* exitModule = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exitModule();

        if (handle != nullptr)
            dlclose (handle);
    }

    Plugin (const Plugin&) = delete;
    Plugin& operator= (const Plugin&) = delete;

    /** The component's state as it saves it into a host stream; empty when getState fails. */
    std::vector<char> getState() const
    {
        HostStream stream;
        return component->getState (&stream) == kResultOk ? stream.getBytes() : std::vector<char>();
    }

    /** setState's answer for a stream over the bytes that gives them as asked. */
    tresult setState (std::vector<char> bytes) const
    {
        HostStream stream (std::move (bytes));
        return component->setState (&stream);
    }

    Vst::IComponent* component = nullptr;
    TUID classId {};

private:
    HostApplication host;
    void* handle = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
};
} // namespace vst3_host
