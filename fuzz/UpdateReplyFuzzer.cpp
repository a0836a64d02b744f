// Feeds arbitrary bytes to the update check as the server's reply: decoding, the
// untrusted XML parse and the choice of a newer version. A chosen entry must encode
// above the running version and nothing may encode above it; version texts never fail.
// Each of the first lines is also taken as a redirect's Location, answered by the address
// the previous one led to, as the fetch follows them: it may lead only to an https address
// with a host, which the target checks with a parse of its own.
// The parse runs on a small stack that holds the nesting the parse allows (16 levels
// need some 20 kB) but not the hundreds of levels an input of a few kilobytes can
// nest, so a way past the nesting limit shows as a stack overflow.
#include "fuzz/FuzzEntryPoint.h"
#include "core/TextDecoding.h"
#include "update/UpdateThread.h"
#include "update/VersionNumber.h"

#include <cstddef>
#include <cstdint>
#include <string>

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

/** scheme "://" [userinfo "@"] host [":" port] [path, query, fragment], in printable ASCII,
    with the scheme https in any case and a host that is not empty. */
bool isHttpsAddressWithHost (const std::string& address)
{
    for (const auto c : address)
        if ((unsigned char) c <= 0x20 || (unsigned char) c >= 0x7f)
            return false;

    const auto colon = address.find (':');

    if (colon == std::string::npos)
        return false;

    std::string scheme;

    for (const auto c : address.substr (0, colon))
        scheme += (char) ((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);

    if (scheme != "https" || address.compare (colon + 1, 2, "//") != 0)
        return false;

    const auto authorityStart = colon + 3;
    const auto authorityEnd = address.find_first_of ("/?#", authorityStart);
    const auto authority = address.substr (authorityStart, authorityEnd == std::string::npos ? std::string::npos
                                                                                             : authorityEnd - authorityStart);
    const auto at = authority.rfind ('@');
    const auto hostAndPort = at == std::string::npos ? authority : authority.substr (at + 1);

    if (! hostAndPort.empty() && hostAndPort[0] == '[')
    {
        const auto closing = hostAndPort.find (']');
        return closing != std::string::npos && closing > 1;
    }

    return ! hostAndPort.empty() && hostAndPort[0] != ':';
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The fetch refuses larger replies.
    if (size > (size_t) UpdateThread::defaultFetchLimits.maxReplyBytes)
        return 0;

    const auto text = decodeText (data, size);
    (void) parseVersionNumber (text);

    const auto lines = juce::StringArray::fromLines (text);

    auto address = UpdateThread::getDefaultVersionListAddress().toString (true);

    for (int i = 0; i < juce::jmin (64, lines.size()); ++i)
    {
        (void) parseVersionNumber (lines[i]);

        const auto target = UpdateThread::getRedirectTarget (address, lines[i]);

        if (target.isEmpty())
            continue;

        if (! isHttpsAddressWithHost (target.toStdString()))
            __builtin_trap();

        address = target;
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
