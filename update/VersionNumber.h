#pragma once

#include <juce_core/juce_core.h>

/**
    Encodes a version text such as "1.6.0" or "1.7.0-beta2" as major * 65536 +
    minor * 256 + release.

    The text is cut at its first "-" and split at "." (a dot between double
    quotes does not split). Each part converts like atoi: leading white space,
    an optional sign, then decimal digits; no digits give 0, and values beyond
    the 32-bit range are clamped. One, two or three parts are used; no parts or
    more than three give 0. The sum wraps in 32 bits and the parts are not
    masked, so a part of 256 or more carries into the next one.

    Never fails; any thread.
*/
int parseVersionNumber (const juce::String& text);
