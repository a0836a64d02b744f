#include "update/VersionNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace
{
struct VersionCase
{
    const char* text;
    int expected;
};

const VersionCase versionCases[] = {
    // three, two and one parts
    { "1.6.0", 0x10600 },
    { "1.6", 0x10600 },
    { "2", 0x20000 },
    { "1.7.0", 0x10700 },
    { "0.0.1", 1 },

    // no parts or more than three
    { "", 0 },
    { "1.6.0.1", 0 },
    { "1.2.3.4.5", 0 },

    // the suffix after the first "-" is cut off
    { "1.7.0-beta2", 0x10700 },
    { "1.7-rc1-2", 0x10700 },
    { "-1.7.0", 0 },
    { "-", 0 },
    { "1.6.0-", 0x10600 },

    // parts convert like atoi
    { "1.x.1", 0x10001 },
    { "1.06.1", 0x10601 },
    { "1.7abc.3", 0x10703 },
    { "v1.7.0", 0x700 },
    { " 1. 7.\t2", 0x10702 },
    { "+2.+1", 0x20100 },
    { "1.6.0 ", 0x10600 },
    { "1,7,0", 0x10000 },

    // empty parts count as 0
    { "1..2", 0x10002 },
    { "1.", 0x10000 },
    { ".", 0 },

    // a dot between double quotes does not split
    { "1.\"2.3\"", 0x10000 },
    { "\"1.2\".3", 0x300 },

    // parts are not masked: they carry into the next one
    { "1.256.0", 0x20000 },
    { "0.0.65536", 0x10000 },
    { "1.6.256", 0x10700 },

    // 32-bit wrap-around and clamping of huge parts
    { "32767.255.255", INT_MAX },
    { "32768", INT_MIN },
    { "65536", 0 },
    { "99999999999", (int) 0xffff0000u },
    { "0.0.99999999999", INT_MAX },
    { "0.0.2147483647", INT_MAX },
    { "0.0.2147483648", INT_MAX },
    { "4294967296", (int) 0xffff0000u },
    { "1.5.99999999999", (int) 0x800104ffu },
    { "99999999999.99999999999.99999999999", 0x7ffefeff },
    { "+1.+5.+99", 0x10563 },
    { "00000000000000000000001.6.1", 0x10601 },
    { "1.6.-5", 0x10600 },
};

/** A part of many thousand digits is clamped like any other huge part. */
TEST (ParseVersionNumberHugeParts, ThousandsOfDigitsAreClamped)
{
    const auto nines = juce::String::repeatedString ("9", 100000);

    EXPECT_EQ (parseVersionNumber (nines), (int) 0xffff0000u);
    EXPECT_EQ (parseVersionNumber ("0.0." + nines), INT_MAX);
    EXPECT_EQ (parseVersionNumber ("1.6.0-" + nines), 0x10600);
}

void PrintTo (const VersionCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\" -> " << c.expected;
}

class ParseVersionNumber : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P (ParseVersionNumber, EncodesAsMajorMinorRelease)
{
    const auto& c = GetParam();
    EXPECT_EQ (parseVersionNumber (c.text), c.expected) << "text: [" << c.text << "]";
}

INSTANTIATE_TEST_SUITE_P (Table, ParseVersionNumber, ::testing::ValuesIn (versionCases));

TEST (ParseVersionNumberRunningVersion, OnlyGreaterValuesAreNewer)
{
    const auto running = parseVersionNumber ("1.6.0");
    ASSERT_EQ (running, 0x10600);

    EXPECT_GT (parseVersionNumber ("1.7.0-beta2"), running);
    EXPECT_GT (parseVersionNumber ("2"), running);
    EXPECT_FALSE (parseVersionNumber ("1.6") > running);
    EXPECT_FALSE (parseVersionNumber ("1.6.0.1") > running);
    EXPECT_FALSE (parseVersionNumber ("1.x.1") > running);
    EXPECT_FALSE (parseVersionNumber ("32768") > running); // wraps to a negative value
}
} // namespace
