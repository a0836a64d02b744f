#pragma once

#include <juce_core/juce_core.h>

/*
    The per-user settings file "globalconfig.xml", shared by every instance of the
    plug-in and kept outside the host project. It holds one setting: whether the
    update check runs automatically.

    The file is an XML document whose root holds an "AutoUpdateCheck" element with
    an "enabled" attribute ("1" or "0"). The root may have any name when read;
    other elements and attributes of an existing file are kept when it is written.

    Threads: message thread only (the editor reads the file when it is built and
    writes it when it is destroyed; the System panel flips the flag).
*/

/** Whether the update check runs automatically. One value for the whole process, true at load. */
extern bool autoUpdateCheckEnabled;

/** The default location: <user application data>/Norlix/Linvero/globalconfig.xml. */
juce::File getGlobalConfigFile();

/** The settings file below the given application-data folder: <folder>/Norlix/Linvero/globalconfig.xml. */
juce::File getGlobalConfigFile (const juce::File& applicationDataFolder);

/** Sets autoUpdateCheckEnabled from the file; leaves it unchanged when the file is missing,
    unreadable or has no "AutoUpdateCheck" child of its root. */
void loadGlobalConfig (const juce::File& settingsFile);

/** Writes autoUpdateCheckEnabled into the file, creating it and its folders when needed.
    The file is replaced only once the new content has been written completely;
    a folder in the file's place is left alone. */
void saveGlobalConfig (const juce::File& settingsFile);
