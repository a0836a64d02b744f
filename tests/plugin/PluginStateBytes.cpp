/*
 * Builds and takes apart the byte layouts around a processor chunk. makeBankRecord writes the
 * 160-byte bank record that both wrappers use, and readBankRecord reads it back and checks its
 * chunk size against the bytes that follow. The VST2 host state is that record plus the chunk; the
 * VST3 one puts a 16-byte 'VstW' header before it and stores the result base64-encoded inside an
 * XML document in JUCE's binary XML form.
 */
#include "PluginStateBytes.h"

namespace plugin_state
{
namespace
{
constexpr juce::uint32 processorChunkMagic = 0x02CEDEF5;
// Seven four-byte fields (28 bytes), 128 zero bytes and the 4-byte chunk size: 28 + 128 + 4 = 160,
// which puts the chunk size at offset 156.
constexpr size_t bankHeaderSize = 160;

void appendBigEndian (juce::MemoryOutputStream& out, juce::int32 value)
{
    out.writeIntBigEndian (value);
}

void appendMagic (juce::MemoryOutputStream& out, const char* fourChars)
{
    // Exactly four bytes, without the string's terminating zero.
    out.write (fourChars, 4);
}

juce::int32 readBigEndian (const char* p)
{
    return (juce::int32) juce::ByteOrder::bigEndianInt (p);
}

juce::MemoryBlock makeBankRecord (const juce::MemoryBlock& chunk, juce::int32 byteSize, juce::int32 version,
                                  juce::int32 fxID, juce::int32 fxVersion, juce::int32 numPrograms)
{
    juce::MemoryOutputStream out;
    appendMagic (out, "CcnK");
    appendBigEndian (out, byteSize);
    appendMagic (out, "FBCh");
    appendBigEndian (out, version);
    appendBigEndian (out, fxID);
    appendBigEndian (out, fxVersion);
    appendBigEndian (out, numPrograms);
    // Zero filler that brings the chunk size to offset 156.
    out.writeRepeatedByte (0, 128);
    appendBigEndian (out, (juce::int32) chunk.getSize());
    out.write (chunk.getData(), chunk.getSize());
    return out.getMemoryBlock();
}

// Reads the bank record at the start of the data; the content is what its chunk size announces.
Unwrapped readBankRecord (const char* data, size_t size)
{
    Unwrapped result;

    if (size < bankHeaderSize)
    {
        result.error = "bank record too short: " + juce::String ((int) size) + " bytes";
        return result;
    }

    result.bank.chunkMagic = juce::String (data, 4);
    result.bank.byteSize = readBigEndian (data + 4);
    result.bank.fxMagic = juce::String (data + 8, 4);
    result.bank.version = readBigEndian (data + 12);
    result.bank.fxID = readBigEndian (data + 16);
    result.bank.fxVersion = readBigEndian (data + 20);
    result.bank.numPrograms = readBigEndian (data + 24);
    result.bank.chunkSize = readBigEndian (data + 156);

    // The chunk must fill the rest of the data exactly: a 200-byte record with chunk size 40
    // passes, while trailing bytes or a negative size fail, the sign being checked before the
    // size_t cast.
    if (result.bank.chunkSize < 0 || (size_t) result.bank.chunkSize != size - bankHeaderSize)
    {
        result.error = "bank chunk size " + juce::String (result.bank.chunkSize) + " but "
                       + juce::String ((int) (size - bankHeaderSize)) + " bytes follow the record";
        return result;
    }

    result.content.append (data + bankHeaderSize, (size_t) result.bank.chunkSize);
    return result;
}
} // namespace

juce::MemoryBlock makeProcessorChunk (const juce::String& xmlText)
{
    const auto* utf8 = xmlText.toRawUTF8();
    const auto length = (juce::int32) xmlText.getNumBytesAsUTF8();

    juce::MemoryOutputStream out;
    // MemoryOutputStream::writeInt writes little-endian, as readProcessorChunk reads it; a 4-byte
    // text gives 8 + 4 + 1 = 13 bytes.
    out.writeInt ((int) processorChunkMagic);
    out.writeInt (length);
    out.write (utf8, (size_t) length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::optional<std::pair<juce::String, size_t>> readProcessorChunk (const void* data, size_t size)
{
    // Fewer than 9 bytes cannot hold the 8-byte header and the terminating zero.
    if (size < 9)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != processorChunkMagic)
        return std::nullopt;

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    // Empty text is refused, and the zero byte must follow the text inside the data; bytes after
    // the chunk are allowed, and the returned size tells the caller where they start.
    if (length <= 0 || (size_t) length + 9 > size || bytes[8 + length] != 0)
        return std::nullopt;

    return std::make_pair (juce::String::fromUTF8 (bytes + 8, length), (size_t) length + 9);
}

juce::MemoryBlock wrapAsVst2HostState (const juce::MemoryBlock& chunk, juce::int32 fxID, juce::int32 fxVersion)
{
    // JUCE's VST2 host writes byte size 0, version 1 and the number of programs.
    return makeBankRecord (chunk, 0, 1, fxID, fxVersion, 1);
}

juce::MemoryBlock wrapAsVst3HostState (const juce::MemoryBlock& chunk, juce::int32 fxID, juce::int32 fxVersion)
{
    juce::MemoryOutputStream component;
    appendMagic (component, "VstW");
    // Header size 8, version 1, bypass 0; unwrapVst3HostState adds 8 to the size field, so the
    // bank record starts at offset 16.
    appendBigEndian (component, 8);
    appendBigEndian (component, 1);
    appendBigEndian (component, 0);

    // The byte size counts the record after its first 8 bytes (magic and byte size), so a 13-byte
    // chunk gives 160 - 8 + 13 = 165.
    const auto bank = makeBankRecord (chunk, (juce::int32) (bankHeaderSize - 8 + chunk.getSize()), 2, fxID, fxVersion, 0);
    component.write (bank.getData(), bank.getSize());

    return wrapComponentStateAsVst3HostState (component.getMemoryBlock());
}

juce::MemoryBlock wrapComponentStateAsVst3HostState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (state, result);
    return result;
}

Unwrapped unwrapVst2HostState (const juce::MemoryBlock& state)
{
    return readBankRecord (static_cast<const char*> (state.getData()), state.getSize());
}

Unwrapped unwrapVst3HostState (const juce::MemoryBlock& state)
{
    Unwrapped result;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (xml == nullptr || ! xml->hasTagName ("VST3PluginState"))
    {
        result.error = "the host state is not a VST3PluginState document";
        return result;
    }

    const auto* componentElement = xml->getChildByName ("IComponent");
    juce::MemoryBlock component;

    if (componentElement == nullptr || ! component.fromBase64Encoding (componentElement->getAllSubText()))
    {
        result.error = "the host state has no component state";
        return result;
    }

    // 16 bytes are the four fields of the 'VstW' header.
    if (component.getSize() < 16)
    {
        result.error = "component state too short: " + juce::String ((int) component.getSize()) + " bytes";
        return result;
    }

    const auto* bytes = static_cast<const char*> (component.getData());
    const auto headerSize = readBigEndian (bytes + 4) + 8;

    if (headerSize < 16 || (size_t) headerSize > component.getSize())
    {
        result.error = "'VstW' header size " + juce::String (headerSize) + " does not fit";
        return result;
    }

    // Assigning the bank result replaces the whole Unwrapped, so the header fields are filled in
    // only afterwards, also when the bank record reported an error.
    result = readBankRecord (bytes + headerSize, component.getSize() - (size_t) headerSize);

    for (int i = 0; i < 4; ++i)
        result.vstwHeader[i] = readBigEndian (bytes + 4 * i);

    return result;
}

std::optional<juce::String> getElementText (const juce::String& xmlText, const juce::String& elementName)
{
    const auto root = juce::parseXML (xmlText);

    if (root == nullptr)
        return std::nullopt;

    // Only direct children of the root are searched, and the text of all nested text nodes is
    // joined.
    if (const auto* element = root->getChildByName (elementName))
        return element->getAllSubText();

    return std::nullopt;
}
} // namespace plugin_state
