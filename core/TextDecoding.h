#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

/*
    Turns bytes from outside the plug-in (project state, files, network replies)
    into text without trusting them. JUCE's string classes assume valid UTF-8;
    these functions make sure of it first.

    Threads: plain functions, callable from any thread.
*/

/** Returns the bytes as valid UTF-8: every ill-formed sequence (a stray or missing
    continuation byte, an overlong form, a surrogate, a value above U+10FFFF) becomes
    U+FFFD, one for each maximal ill-formed part. Valid UTF-8 comes back unchanged. */
std::string makeValidUtf8 (const void* data, size_t numBytes);

/** juce::String::fromUTF8 for untrusted bytes: the same text for valid UTF-8,
    U+FFFD for each ill-formed part. */
juce::String decodeUtf8 (const void* data, size_t numBytes);

/** juce::String::createStringFromData for untrusted bytes: a UTF-16 text with a
    byte-order mark is decoded as UTF-16 (an unpaired surrogate or an odd last byte
    becomes U+FFFD), everything else as UTF-8 without its byte-order mark. */
juce::String decodeText (const void* data, size_t numBytes);
