/*
 * Turns a version text into one integer. The part before the first "-" is split into dot-separated
 * tokens, each token is read with a local atoi-like reader, and the tokens are weighted and summed
 * in unsigned 32-bit arithmetic before the sum is mapped back to a signed int.
 */
#include "VersionNumber.h"

#include <cstdint>
#include <limits>

namespace
{
int convertLikeAtoi (const juce::String& token)
{
    auto p = token.getCharPointer();

    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    // One past INT32_MAX lets "-2147483648" negate exactly to INT32_MIN, and capping at each digit
    // keeps long digit runs from overflowing 64 bits.
    constexpr int64_t maxMagnitude = int64_t (std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;

    while (*p >= '0' && *p <= '9')
    {
        magnitude = juce::jmin (maxMagnitude, magnitude * 10 + (int64_t) (*p - '0'));
        ++p;
    }

    const auto value = negative ? -magnitude : magnitude;

    return (int) juce::jlimit<int64_t> (std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max(),
                                        value);
}
} // namespace

int parseVersionNumber (const juce::String& text)
{
    const auto numberPart = text.upToFirstOccurrenceOf ("-", false, false);

    juce::StringArray tokens;
    tokens.addTokens (numberPart, ".", "\"");

    if (tokens.isEmpty() || tokens.size() > 3)
        return 0;

    // Unsigned arithmetic gives the 32-bit wrap-around without overflow.
    const uint32_t weights[] = { 65536u, 256u, 1u };
    uint32_t sum = 0;

    // For example, "1.7.0" gives 1 * 65536 + 7 * 256 + 0 = 67328.
    for (int i = 0; i < tokens.size(); ++i)
        sum += (uint32_t) convertLikeAtoi (tokens[i]) * weights[i];

    // Two's complement without an out-of-range conversion, which is only implementation-defined.
    constexpr auto intMax = (uint32_t) std::numeric_limits<int32_t>::max();
    // For example, a sum of 0x80000000 gives (int) 0 + INT32_MIN, which is INT32_MIN.
    return sum <= intMax ? (int) sum : (int) (sum - intMax - 1u) + std::numeric_limits<int32_t>::min();
}
