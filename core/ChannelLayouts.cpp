/*
 * Maps channel-mode codes to layouts, given as indices into two parallel name tables, and turns a
 * user's channel count into a mode. The short and long tables must keep the same order, since one
 * index names the same channel in both.
 */
#include "ChannelLayouts.h"

// Shared by both tables, so indices 12 to 35 hold the numbered channels "1" to "24" in each and
// the later entries stay aligned.
#define LINVERO_NUMBERED_NAMES \
    L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"11", L"12", \
    L"13", L"14", L"15", L"16", L"17", L"18", L"19", L"20", L"21", L"22", L"23", L"24"

const std::wstring channelShortNames[numChannelNames] = {
    L"L", L"R", L"C", L"S", L"LFE", L"LS", L"RS", L"LC", L"RC", L"LSR", L"RSR", L"M",
    LINVERO_NUMBERED_NAMES,
    L"LSS", L"RSS", L"LSc", L"RSc", L"LF", L"RF", L"CB", L"CTF", L"LT", L"RT", L"LTF", L"RTF",
    L"LTS", L"RTS", L"LTR", L"RTR", L"LTB", L"RTB", L"CTB", L"CT", L"CBF", L"LBF", L"RBF", L"LFE2"
};

const std::wstring channelLongNames[numChannelNames] = {
    L"Left", L"Right", L"Centre", L"Surround", L"Low Frequency Effects", L"Left Surround",
    L"Right Surround", L"Left Center", L"Right Center", L"Left Surround Rear", L"Right Surround Rear", L"Mono",
    LINVERO_NUMBERED_NAMES,
    L"Left Surround Side", L"Right Surround Side", L"Left Screen", L"Right Screen", L"Left Front",
    L"Right Front", L"Centre Back", L"Centre Top Front", L"Left Top", L"Right Top", L"Left Top Front",
    L"Right Top Front", L"Left Top Side", L"Right Top Side", L"Left Top Rear", L"Right Top Rear",
    L"Left Top Back", L"Right Top Back", L"Centre Top Back", L"Centre Top", L"Centre Bottom Front",
    L"Left Bottom Front", L"Right Bottom Front", L"Low Frequency Effects 2"
};

#undef LINVERO_NUMBERED_NAMES

std::vector<int> getChannelLayoutForMode (int channelMode)
{
    switch (channelMode)
    {
        case ChannelMode::None:           return {};
        case ChannelMode::Stereo:         return { 0, 1 };
        case ChannelMode::Lcrs:           return { 0, 1, 2, 3 };
        case ChannelMode::Surround50:     return { 0, 1, 2, 5, 6 };
        case ChannelMode::Surround51:     return { 0, 1, 2, 4, 5, 6 };
        case ChannelMode::Surround71Sdds: return { 0, 1, 2, 4, 5, 6, 7, 8 };
        // Side pair 36 and 37 (LSS, RSS) plus rear pair 9 and 10, where Surround71Sdds uses LS, RS
        // and the centre pair 7 and 8.
        case ChannelMode::Surround71:     return { 0, 1, 2, 4, 9, 10, 36, 37 };
        // Mono and every unlisted code land here, giving the one entry 11, "M".
        default:                          return { monoChannelNameIndex };
    }
}

// Counts 1, 3, 7 and any other give Mono; 8 gives Surround71, so Surround71Sdds is never chosen
// from a count.
int getChannelModeForCount (int channelCount)
{
    switch (channelCount)
    {
        case 2:  return ChannelMode::Stereo;
        case 4:  return ChannelMode::Lcrs;
        case 5:  return ChannelMode::Surround50;
        case 6:  return ChannelMode::Surround51;
        case 8:  return ChannelMode::Surround71;
        default: return ChannelMode::Mono;
    }
}

std::wstring getChannelShortNameAt (int index)
{
    // The range check runs before indexing, so a negative or too-large index yields an empty
    // string.
    return index >= 0 && index < numChannelNames ? channelShortNames[index] : std::wstring();
}

std::wstring getChannelLongNameAt (int index)
{
    return index >= 0 && index < numChannelNames ? channelLongNames[index] : std::wstring();
}
