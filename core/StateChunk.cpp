#include "StateChunk.h"

#include "TextDecoding.h"

#include <cstring>

namespace
{
#if JUCE_NATIVE_WCHAR_IS_UTF16
using WideCharPointer = juce::CharPointer_UTF16;
#else
using WideCharPointer = juce::CharPointer_UTF32;
#endif

/** The chunk's text as a wide string, up to its first zero character. The text comes from
    the host project: ill-formed UTF-8 becomes U+FFFD. Each form of the text is released once
    the next is made, so that no more than two are held at a time. */
std::wstring decodeChunkText (const char* text, size_t numBytes)
{
    const auto utf8 = makeValidUtf8 (text, numBytes);
    const juce::CharPointer_UTF8 source (utf8.c_str());

    std::wstring wide (WideCharPointer::getBytesRequiredFor (source) / sizeof (wchar_t), L'\0');
    WideCharPointer (wide.data()).writeAll (source);
    return wide;
}

/** The size of the chunk that writeStateChunk would write after the data loaded source. */
size_t getChunkSizeAfterLoading (Data& data, const WideXmlNode* source)
{
    WideXmlNode root (nullptr, false, L"root");
    data.saveAllAsLoaded (root, source);
    return xmlToString (root).getNumBytesAsUTF8() + 9;
}
} // namespace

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
    if (bytes == nullptr || size <= 8 || size > maxStateChunkSize)
        return false;

    auto* chunk = static_cast<const char*> (bytes);

    if (juce::ByteOrder::littleEndianInt (chunk) != stateChunkMagic)
        return false;

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (chunk + 4);

    if (length <= 0)
        return false;

    const auto available = juce::jmin (length, size - 8);
    auto root = parseWideXml (decodeChunkText (chunk + 8, (size_t) available));

    // The written form (indents, line ends, every attribute, a 0 for each empty list entry) can
    // be larger than the chunk read: what is taken must save as a chunk that is taken again.
    if (getChunkSizeAfterLoading (data, root.get()) > (size_t) maxStateChunkSize)
        return false;

    data.loadAll (root.get());
    return true;
}
