/*
 * Tests the byte-level decoding helpers: makeValidUtf8 must turn any bytes into well-formed UTF-8
 * by replacing each maximal ill-formed part, decodeUtf8 must agree with that result up to the
 * first zero byte, and decodeText must choose UTF-8 or UTF-16 from a leading byte order mark. A
 * parameterised suite runs over named byte sequences, a seeded random run checks the general
 * property, and a table of marked inputs checks decodeText.
 */
#include "core/TextDecoding.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// One parameterised case, whose name becomes the test name through the lambda at instantiation, so
// each name must be a unique identifier.
struct Utf8Case
{
    const char* name;
    // Both strings are std::string so embedded zero bytes survive, as in ZeroBytePassesThrough,
    // which is built with an explicit length.
    std::string bytes;
    std::string expected;
};

// The three bytes that each ill-formed part becomes in the expected strings.
const std::string fffd = "\xEF\xBF\xBD";

class MakeValidUtf8 : public ::testing::TestWithParam<Utf8Case>
{
};

// Renders each byte as two hex digits and a space, so a failed comparison shows raw bytes; the
// cast through unsigned char keeps bytes above 0x7F from going negative, so 0xC3 prints as c3.
std::string printable (const std::string& s)
{
    std::string out;

    for (auto c : s)
        out += juce::String::toHexString ((int) (unsigned char) c).paddedLeft ('0', 2).toStdString() + " ";

    return out;
}
} // namespace

TEST_P (MakeValidUtf8, ReplacesEachMaximalIllFormedPart)
{
    const auto& c = GetParam();
    const auto result = makeValidUtf8 (c.bytes.data(), c.bytes.size());
    EXPECT_EQ (printable (result), printable (c.expected));
}

// The expected counts show how much one replacement covers: a valid but cut-off prefix such as
// TruncatedThreeByte gives one, while overlong, surrogate and above-range sequences give one per
// byte; LeadFollowedByLead replaces only the first lead and keeps the valid pair after it.
INSTANTIATE_TEST_SUITE_P (Sequences, MakeValidUtf8,
                          ::testing::Values (
                              Utf8Case { "Ascii", "<root>1</root>", "<root>1</root>" },
                              Utf8Case { "ValidOfEveryLength", "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5", "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5" },
                              Utf8Case { "ZeroBytePassesThrough", std::string ("a\0b", 3), std::string ("a\0b", 3) },
                              Utf8Case { "StrayContinuation", "a\x80" "b", "a" + fffd + "b" },
                              Utf8Case { "LeadAtEnd", "ab\xC3", "ab" + fffd },
                              Utf8Case { "TruncatedThreeByte", "\xE2\x82" "x", fffd + "x" },
                              Utf8Case { "TruncatedFourByteAtEnd", "\xF0\x9F\x8E", fffd },
                              Utf8Case { "OverlongTwoByte", "\xC0\xAF", fffd + fffd },
                              Utf8Case { "OverlongThreeByte", "\xE0\x80\xAF", fffd + fffd + fffd },
                              Utf8Case { "Surrogate", "\xED\xA0\x80", fffd + fffd + fffd },
                              Utf8Case { "AboveUnicode", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd },
                              Utf8Case { "InvalidLeadBytes", "\xF8\xFF\xFE", fffd + fffd + fffd },
                              Utf8Case { "LeadFollowedByLead", "\xC3\xC3\xA4", fffd + "\xC3\xA4" }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

TEST (TextDecoding, RandomBytesAlwaysGiveValidUtf8ThatJuceReadsWhole)
{
    // A fixed seed makes any failure repeatable, and SCOPED_TRACE prints it with each failure.
    const auto seed = 20261213u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 random (seed);

    for (int round = 0; round < 2000; ++round)
    {
        // Lengths run from 0 to 63, so empty input is covered, and each byte is drawn from 0 to
        // 255.
        std::string bytes ((size_t) (random() % 64), '\0');

        for (auto& b : bytes)
            b = (char) (random() % 256);

        const auto valid = makeValidUtf8 (bytes.data(), bytes.size());
        ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (valid.data(), (int) valid.size()));

        // The decoded string reads back as the same bytes up to the first zero.
        const auto text = decodeUtf8 (bytes.data(), bytes.size());
        // c_str stops at the first zero byte, so decodeUtf8's text is compared with the valid
        // bytes cut there; random input often holds a zero.
        const auto upToZero = std::string (valid.c_str());
        ASSERT_EQ (text.toStdString(), upToZero);
        // Converting to wide characters must keep the character count, so no character is lost or
        // split when JUCE reads the string.
        ASSERT_EQ (std::wstring (text.toWideCharPointer()).size(), (size_t) text.length());
    }
}

TEST (TextDecoding, DecodeTextFollowsByteOrderMarks)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        juce::String expected;
    };

    // Each UTF-16 case starts with a two-byte mark giving the byte order; a pair must join into
    // one character, while an unpaired surrogate and an odd last byte each become one replacement.
    const Case cases[] = {
        { "Utf8WithoutMark", "<a/>", "<a/>" },
        { "Utf8MarkDropped", "\xEF\xBB\xBF<a/>", "<a/>" },
        { "Utf16LittleEndian", std::string ("\xFF\xFE<\0a\0/\0>\0", 10), "<a/>" },
        { "Utf16BigEndian", std::string ("\xFE\xFF\0<\0a\0/\0>", 10), "<a/>" },
        { "Utf16SurrogatePair", std::string ("\xFF\xFE\x3C\xD8\x3E\xDF", 6), juce::String (juce::CharPointer_UTF8 ("\xF0\x9F\x8C\xBE")) },
        { "Utf16UnpairedSurrogate", std::string ("\xFF\xFE\x3C\xD8" "a\0", 6), juce::String (juce::CharPointer_UTF8 ("\xEF\xBF\xBD" "a")) },
        { "Utf16OddLastByte", std::string ("\xFF\xFE" "a\0b", 5), juce::String (juce::CharPointer_UTF8 ("a\xEF\xBF\xBD")) },
        { "IllFormedUtf8", "a\xFF", juce::String (juce::CharPointer_UTF8 ("a\xEF\xBF\xBD")) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (decodeText (c.bytes.data(), c.bytes.size()), c.expected) << c.name;

    // A null pointer with a nonzero size must give an empty string.
    EXPECT_TRUE (decodeText (nullptr, 10).isEmpty());
}
