#pragma once

#include <string>
#include <vector>

/** The processor's code for the channel layout it forwards to the device. */
namespace ChannelMode
{
    enum
    {
        None = 0,
        Mono = 1,
        Stereo = 3,
        Lcrs = 5,
        Surround50 = 6,
        Surround51 = 7,
        Surround71Sdds = 12,
        Surround71 = 13
    };
}

/** Number of entries in each channel-name table. */
constexpr int numChannelNames = 60;

/** Index of the mono channel ("M") in the name tables. */
constexpr int monoChannelNameIndex = 11;

/** Short channel names ("L", "R", "C", ...), indexed by channel-name index. */
extern const std::wstring channelShortNames[numChannelNames];

/** Long channel names ("Left", "Right", "Centre", ...), indexed by channel-name index. */
extern const std::wstring channelLongNames[numChannelNames];

/** The channel-name indices of a channel mode's positions; unknown codes give the mono layout. */
std::vector<int> getChannelLayoutForMode (int channelMode);

/** The channel mode for a channel count chosen by the user. */
int getChannelModeForCount (int channelCount);

/** Entry index of a table, or an empty text when the index lies outside it. */
std::wstring getChannelShortNameAt (int index);
std::wstring getChannelLongNameAt (int index);
