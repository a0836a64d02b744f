/*
 * Turns untrusted bytes into text. Each ill-formed UTF-8 part becomes U+FFFD before JUCE sees the
 * text, and UTF-16 that has a byte-order mark is decoded by hand. makeValidUtf8 walks the input
 * with measureSequence, copying well-formed sequences and writing one replacement for each maximal
 * ill-formed part. decodeUtf8 and decodeText build a juce::String from the result.
 */
#include "TextDecoding.h"

namespace
{
constexpr char replacementCharacter[] = "\xEF\xBF\xBD";

/** The number of bytes of the well-formed sequence at the start of the input, or 0
    with numIllFormed set to the length of its maximal ill-formed part. */
size_t measureSequence (const unsigned char* bytes, size_t available, size_t& numIllFormed)
{
    const auto lead = bytes[0];
    size_t length = 0;
    // The second byte's range narrows for four leads: E0 and F0 exclude overlong forms, ED
    // excludes surrogates, and F4 excludes values above U+10FFFF.
    unsigned char secondLow = 0x80, secondHigh = 0xbf;

    if (lead < 0x80)                      return 1;
    if (lead >= 0xc2 && lead <= 0xdf)     length = 2;
    else if (lead == 0xe0)              { length = 3; secondLow = 0xa0; }
    else if (lead == 0xed)              { length = 3; secondHigh = 0x9f; }
    else if (lead >= 0xe1 && lead <= 0xef) length = 3;
    else if (lead == 0xf0)              { length = 4; secondLow = 0x90; }
    else if (lead >= 0xf1 && lead <= 0xf3) length = 4;
    else if (lead == 0xf4)              { length = 4; secondHigh = 0x8f; }

    // A lead with no length (C0, C1, F5 to FF or a continuation byte) or a bad second byte makes a
    // one-byte ill-formed part.
    numIllFormed = 1;

    if (length == 0 || available < 2 || bytes[1] < secondLow || bytes[1] > secondHigh)
        return 0;

    // E1 80 41 passes the second-byte test and then fails at index 2 with numIllFormed 2, so both
    // bytes become one U+FFFD and 41 is read next; a sequence cut off by the end fails the same
    // way.
    for (size_t i = 2; i < length; ++i)
    {
        numIllFormed = i;

        if (i >= available || bytes[i] < 0x80 || bytes[i] > 0xbf)
            return 0;
    }

    return length;
}

void appendUtf8 (std::string& out, juce::uint32 codePoint)
{
    char buffer[4];
    const auto numBytes = juce::CharPointer_UTF8 (buffer).getBytesRequiredFor ((juce::juce_wchar) codePoint);
    juce::CharPointer_UTF8 writer (buffer);
    writer.write ((juce::juce_wchar) codePoint);
    out.append (buffer, numBytes);
}

juce::String decodeUtf16 (const unsigned char* bytes, size_t numBytes, bool bigEndian)
{
    std::string utf8;
    // Each 2-byte unit needs at most 3 UTF-8 bytes and a 4-byte pair needs 4, so half again the
    // input size covers the output.
    utf8.reserve (numBytes + numBytes / 2);

    const auto unitAt = [&] (size_t index) -> juce::uint32
    {
        const auto* p = bytes + index * 2;
        return bigEndian ? (juce::uint32) ((p[0] << 8) | p[1]) : (juce::uint32) ((p[1] << 8) | p[0]);
    };

    const auto numUnits = numBytes / 2;

    for (size_t i = 0; i < numUnits; ++i)
    {
        const auto unit = unitAt (i);

        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < numUnits
            && unitAt (i + 1) >= 0xdc00 && unitAt (i + 1) <= 0xdfff)
        {
            // D83D then DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the low unit is
            // consumed along with the high one.
            appendUtf8 (utf8, 0x10000 + ((unit - 0xd800) << 10) + (unitAt (i + 1) - 0xdc00));
            ++i;
        }
        else if (unit >= 0xd800 && unit <= 0xdfff)
        {
            utf8 += replacementCharacter;
        }
        else
        {
            appendUtf8 (utf8, unit);
        }
    }

    // An odd trailing byte cannot form a unit, so it adds one U+FFFD after everything else.
    if (numBytes % 2 != 0)
        utf8 += replacementCharacter;

    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}
} // namespace

std::string makeValidUtf8 (const void* data, size_t numBytes)
{
    std::string out;

    if (data == nullptr)
        return out;

    const auto* bytes = static_cast<const unsigned char*> (data);
    // Valid input comes out the same size; a replacement takes three bytes, so ill-formed input
    // can grow past this.
    out.reserve (numBytes);
    size_t i = 0;

    while (i < numBytes)
    {
        size_t numIllFormed = 0;
        const auto length = measureSequence (bytes + i, numBytes - i, numIllFormed);

        if (length > 0)
        {
            out.append (reinterpret_cast<const char*> (bytes + i), length);
            i += length;
        }
        else
        {
            out += replacementCharacter;
            i += numIllFormed;
        }
    }

    return out;
}

juce::String decodeUtf8 (const void* data, size_t numBytes)
{
    const auto valid = makeValidUtf8 (data, numBytes);
    return juce::String::fromUTF8 (valid.data(), (int) valid.size());
}

juce::String decodeText (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);

    // FE FF marks big-endian UTF-16 and FF FE little-endian; the mark itself is not decoded.
    if (numBytes >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff)
        return decodeUtf16 (bytes + 2, numBytes - 2, true);

    if (numBytes >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe)
        return decodeUtf16 (bytes + 2, numBytes - 2, false);

    // A UTF-8 byte-order mark is dropped; all other input, marked or not, is read as UTF-8.
    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return decodeUtf8 (bytes + 3, numBytes - 3);

    return decodeUtf8 (bytes, numBytes);
}
