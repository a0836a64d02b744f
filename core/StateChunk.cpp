#include "StateChunk.h"

#include "TextDecoding.h"

#include <cstring>

void writeStateChunk (Data& data, juce::MemoryBlock& destination)
{
    WideXmlNode root (nullptr, false, L"root");
    data.saveAll (root);

    const auto text = xmlToString (root);
    const auto utf8 = text.toUTF8();
    const auto length = (int) utf8.sizeInBytes() - 1;

    destination.setSize ((size_t) length + 9, false);
    auto* bytes = static_cast<char*> (destination.getData());

    const auto magic = juce::ByteOrder::swapIfBigEndian (stateChunkMagic);
    const auto lengthField = juce::ByteOrder::swapIfBigEndian ((juce::uint32) length);
    std::memcpy (bytes, &magic, 4);
    std::memcpy (bytes + 4, &lengthField, 4);
    std::memcpy (bytes + 8, utf8.getAddress(), (size_t) length + 1);
}

bool readStateChunk (Data& data, const void* bytes, int size)
{
    if (bytes == nullptr || size <= 8)
        return false;

    auto* chunk = static_cast<const char*> (bytes);

    if (juce::ByteOrder::littleEndianInt (chunk) != stateChunkMagic)
        return false;

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (chunk + 4);

    if (length <= 0)
        return false;

    const auto available = juce::jmin (length, size - 8);
    // The text comes from the host project: ill-formed UTF-8 becomes U+FFFD.
    const auto text = decodeUtf8 (chunk + 8, (size_t) available);

    auto root = parseWideXml (std::wstring (text.toWideCharPointer()));
    data.loadAll (root.get());
    return true;
}
