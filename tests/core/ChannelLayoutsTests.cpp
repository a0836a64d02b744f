/*
 * Checks the channel tables and the processor's channel-mode handling. getChannelLayoutForMode
 * maps each named mode to a list of indices into the name tables, and unknown modes fall back to
 * {11}. PalvexAudioProcessor turns a channel count into a mode and answers name and position
 * queries against the current layout.
 */
#include "core/ChannelLayouts.h"
#include "core/PalvexAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ChannelLayoutsTest, LayoutsByMode)
{
    struct Case
    {
        int mode;
        std::vector<int> layout;
    };

    // Modes 2, 8, -1 and 14 have no layout of their own, and each gets {11}, the index the name
    // tables call M or Mono.
    const Case cases[] = {
        { ChannelMode::None, {} },
        { ChannelMode::Mono, { 11 } },
        { ChannelMode::Stereo, { 0, 1 } },
        { ChannelMode::Lcrs, { 0, 1, 2, 3 } },
        { ChannelMode::Surround50, { 0, 1, 2, 5, 6 } },
        { ChannelMode::Surround51, { 0, 1, 2, 4, 5, 6 } },
        { ChannelMode::Surround71Sdds, { 0, 1, 2, 4, 5, 6, 7, 8 } },
        { ChannelMode::Surround71, { 0, 1, 2, 4, 9, 10, 36, 37 } },
        { 2, { 11 } }, { 8, { 11 } }, { -1, { 11 } }, { 14, { 11 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getChannelLayoutForMode (c.mode), c.layout) << "mode " << c.mode;
}

TEST (ChannelLayoutsTest, NameTables)
{
    EXPECT_EQ (channelShortNames[0], L"L");
    EXPECT_EQ (channelShortNames[11], L"M");
    EXPECT_EQ (channelLongNames[11], L"Mono");
    EXPECT_EQ (channelShortNames[12], L"1");
    EXPECT_EQ (channelLongNames[35], L"24");
    EXPECT_EQ (channelShortNames[36], L"LSS");
    EXPECT_EQ (channelShortNames[37], L"RSS");
    EXPECT_EQ (channelShortNames[59], L"LFE2");
    EXPECT_EQ (channelLongNames[4], L"Low Frequency Effects");
    EXPECT_EQ (channelLongNames[59], L"Low Frequency Effects 2");

    // Indices 12 to 35 hold the numbered channels, so n = 1 reads index 12 and n = 24 reads index
    // 35.
    for (int n = 1; n <= 24; ++n)
        EXPECT_EQ (channelShortNames[12 + n - 1], std::to_wstring (n));

    // Both ends of the range are checked: -1, and 60, which is one past LFE2 at 59.
    EXPECT_EQ (getChannelShortNameAt (-1), L"");
    EXPECT_EQ (getChannelLongNameAt (60), L"");
}

TEST (ChannelLayoutsTest, ProcessorLayoutOperations)
{
    PalvexAudioProcessor processor;

    EXPECT_EQ (processor.getChannelMode(), ChannelMode::Stereo);
    EXPECT_EQ (processor.getChannelLayout(), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (processor.getChannelLayoutIndex (1), 1u);
    // Channel 4 is not in the stereo layout {0, 1} and yields 0. After the switch to 5.1, the
    // layout {0, 1, 2, 4, 5, 6} puts channel 4 at position 3 and channel 5 at position 4.
    EXPECT_EQ (processor.getChannelLayoutIndex (4), 0u);
    EXPECT_EQ (processor.getChannelShortName (59), L"LFE2");
    EXPECT_EQ (processor.getChannelLongName (4), L"Low Frequency Effects");

    processor.setChannelMode (6);
    EXPECT_EQ (processor.getChannelMode(), ChannelMode::Surround51);
    EXPECT_EQ (processor.getChannelLayoutIndex (4), 3u);
    EXPECT_EQ (processor.getChannelLayoutIndex (5), 4u);
    EXPECT_TRUE (processor.isActive());

    // Each pair is a channel count and the mode it must select. Counts with no layout of their
    // own, such as 0, 3 and 7, give mode 1, the same as count 1.
    const std::pair<int, int> countToMode[] = { { 2, 3 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 8, 13 }, { 1, 1 }, { 3, 1 }, { 0, 1 }, { 7, 1 } };

    for (auto [count, mode] : countToMode)
    {
        processor.setChannelMode (count);
        EXPECT_EQ (processor.getChannelMode(), mode) << "count " << count;
    }

    // Count 8 selects mode 13, whose last layout channel must be named RSS.
    processor.setChannelMode (8);
    EXPECT_EQ (processor.getChannelShortName (processor.getChannelLayout().back()), L"RSS");
}
