#pragma once

/** The MIDI Machine Control command codes the meter understands, sent in
    juce::MidiMessage::midiMachineControlCommand messages. */
enum MmcCommand
{
    mmcRefMinus = 0x01,
    mmcRefPlus = 0x02,
    mmcTime = 0x04,
    mmcResetLoudness = 0x05,
    mmcStart = 0x06,
    mmcStop = 0x07
};
