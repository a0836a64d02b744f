// Feeds arbitrary bytes to the update check as the server's reply: decoding, the
// untrusted XML parse and the choice of a newer version. A chosen entry must encode
// above the running version and nothing may encode above it; version texts never fail.
// Each of the first lines is also taken as a redirect's Location: it may lead only to https.
// The parse runs on a small stack that holds the nesting the parse allows (16 levels
// need some 20 kB) but not the hundreds of levels an input of a few kilobytes can
// nest, so a way past the nesting limit shows as a stack overflow.
#include "fuzz/FuzzEntryPoint.h"
#include "core/TextDecoding.h"
#include "update/UpdateThread.h"
#include "update/VersionNumber.h"

#include <cstddef>
#include <cstdint>

namespace
{
class SmallStackParse : public juce::Thread
{
public:
    explicit SmallStackParse (const juce::MemoryBlock& replyToParse)
        : juce::Thread ("SmallStackParse", 128 * 1024), reply (replyToParse)
    {
    }

    std::unique_ptr<juce::XmlElement> parse()
    {
        startThread();
        waitForThreadToExit (-1);
        return std::move (result);
    }

private:
    void run() override { result = UpdateThread::parseVersionList (reply); }

    const juce::MemoryBlock& reply;
    std::unique_ptr<juce::XmlElement> result;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The fetch refuses larger replies.
    if (size > (size_t) UpdateThread::defaultFetchLimits.maxReplyBytes)
        return 0;

    const auto text = decodeText (data, size);
    (void) parseVersionNumber (text);

    const auto lines = juce::StringArray::fromLines (text);

    const auto address = UpdateThread::getDefaultVersionListAddress().toString (true);

    for (int i = 0; i < juce::jmin (64, lines.size()); ++i)
    {
        (void) parseVersionNumber (lines[i]);

        const auto target = UpdateThread::getRedirectTarget (address, lines[i]);

        if (target.isNotEmpty() && ! target.startsWithIgnoreCase ("https://"))
            __builtin_trap();
    }

    const juce::MemoryBlock reply (data, size);
    const auto versionList = SmallStackParse (reply).parse();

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
