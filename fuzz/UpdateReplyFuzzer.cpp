// Feeds arbitrary bytes to the update check as the server's reply: decoding, the
// untrusted XML parse and the choice of a newer version. A chosen entry must encode
// above the running version and nothing may encode above it; version texts never fail.
#include "core/TextDecoding.h"
#include "update/UpdateThread.h"
#include "update/VersionNumber.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The fetch refuses larger replies.
    if (size > (size_t) UpdateThread::defaultFetchLimits.maxReplyBytes)
        return 0;

    const auto text = decodeText (data, size);
    (void) parseVersionNumber (text);

    const auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i < juce::jmin (64, lines.size()); ++i)
        (void) parseVersionNumber (lines[i]);

    const auto versionList = UpdateThread::parseVersionList (juce::MemoryBlock (data, size));

    if (versionList == nullptr)
        return 0;

    const auto running = UpdateThread::getRunningVersion();

    if (const auto newer = UpdateThread::findNewerVersion (*versionList, running))
    {
        const auto chosen = parseVersionNumber (newer->version);

        if (chosen <= running || UpdateThread::findNewerVersion (*versionList, chosen) != nullptr)
            __builtin_trap();
    }

    return 0;
}
