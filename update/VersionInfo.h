#pragma once

#include <juce_core/juce_core.h>

/**
    The newest version found by an update check: its whole version text (suffix
    included) and the address of its download page (empty when the list gives none).
*/
struct VersionInfo
{
    juce::String version;
    juce::String downloadUrl;
};
