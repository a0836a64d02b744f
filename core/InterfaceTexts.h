#pragma once

#include <juce_core/juce_core.h>

/*
    The interface texts: an English and a German table of texts by key, compiled in
    as binary data. Loading one makes it JUCE's current localisation table, looked up
    with juce::translate (TRANS); keys match without regard to case, and a key without
    an entry is shown as itself.

    Threads: called on the thread that constructs a processor; JUCE guards the
    current table for concurrent lookups.
*/

/** Loads the English or German interface texts, by the system's display language
    (platform::getDisplayLanguage), and makes them current. */
void loadInterfaceTexts();

/** Loads the German texts when the language name contains "de" (case-sensitive), else the English ones. */
void loadInterfaceTexts (const juce::String& displayLanguage);
