#include "UpdateThread.h"

#include "NotifyListenerMessage.h"
#include "ShowDialogMessage.h"
#include "VersionNumber.h"

#include "core/TextDecoding.h"
#include "core/UntrustedXml.h"

#include <juce_events/juce_events.h>

#include <functional>

#ifndef LINVERO_UPDATE_HOST
 #error "LINVERO_UPDATE_HOST must name the update server's host"
#endif

juce::CriticalSection updateStatusLock;
bool updateCheckStarted = false;

namespace
{
/** The product's element in the version list: the plug-in name in lower case without spaces. */
juce::String getProductElementName()
{
    return juce::String (JucePlugin_Name).toLowerCase().removeCharacters (" ");
}

const juce::XmlElement* findFirstChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}

/** Calls a function once a time has passed, unless it is destroyed first. */
class Deadline : private juce::Thread
{
public:
    Deadline (int timeoutMs, std::function<void()> onExpiry)
        : juce::Thread ("UpdateDeadline"), timeout (timeoutMs), expire (std::move (onExpiry))
    {
        startThread();
    }

    ~Deadline() override
    {
        destroyed.signal();
        stopThread (-1);
    }

private:
    void run() override
    {
        if (! destroyed.wait (timeout))
            expire();
    }

    const int timeout;
    const std::function<void()> expire;
    juce::WaitableEvent destroyed;

    JUCE_DECLARE_NON_COPYABLE (Deadline)
};
} // namespace

/** Deleted by JUCE's shutdown before the MessageManager: stops a running check there. */
class UpdateThread::StopAtJuceShutdown : private juce::DeletedAtShutdown
{
public:
    StopAtJuceShutdown() = default;
    ~StopAtJuceShutdown() override { UpdateThread::getInstance().juceShuttingDown (this); }

    JUCE_DECLARE_NON_COPYABLE (StopAtJuceShutdown)
};

UpdateThread::UpdateThread()
    : juce::Thread ("UpdateThread"),
      versionListAddress (getDefaultVersionListAddress().toString (true))
{
    // The network layer keeps a process-wide lock that it creates on first use.
    // Using it once here, before this object is fully built, makes that lock
    // outlive this object, so that the destructor can still cancel a fetch at unload.
    juce::WebInputStream (juce::URL(), false);
}

UpdateThread::~UpdateThread()
{
    stopUpdateCheck();
}

UpdateThread& UpdateThread::getInstance()
{
    static UpdateThread instance;
    return instance;
}

juce::String UpdateThread::getStatusText() const
{
    const juce::ScopedLock sl (updateStatusLock);
    return statusText;
}

void UpdateThread::setListener (UpdateCheckFinishedListener* newListener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    listener = newListener;
}

void UpdateThread::clearListener()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    listener = nullptr;
}

UpdateCheckFinishedListener* UpdateThread::getListener() const
{
    // Written only with the message manager locked, so read that way too: a panel being
    // deleted by a host's thread holding the lock asks whether it still holds the slot.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    return listener;
}

void UpdateThread::startUpdateCheck (bool force)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isThreadRunning() || (updateCheckStarted && ! force))
        return;

    addressOfRunningCheck = versionListAddress;
    limitsOfRunningCheck = fetchLimits;
    connectionAddressesOfRunningCheck = connectionAddresses;
    updateCheckStarted = true;

    {
        // The check posts to this MessageManager; JUCE's shutdown deletes the stopper first.
        const juce::ScopedLock sl (streamLock);

        if (juceShutdownStopper == nullptr)
            juceShutdownStopper = new StopAtJuceShutdown();
    }

    startThread();
}

void UpdateThread::juceShuttingDown (StopAtJuceShutdown* stopper)
{
    {
        const juce::ScopedLock sl (streamLock);

        if (juceShutdownStopper == stopper)
            juceShutdownStopper = nullptr;
    }

    // Once this returns the thread has ended, so it posts nothing more into the
    // MessageManager that the shutdown deletes next.
    stopUpdateCheck();
}

void UpdateThread::stopUpdateCheck()
{
    signalThreadShouldExit();
    cancelFetch();

    // Every blocking step of the fetch is bounded and the cancel above ends it,
    // so the thread always finishes by itself.
    waitForThreadToExit (-1);
}

juce::URL UpdateThread::getDefaultVersionListAddress()
{
    return juce::URL (juce::String ("https://") + LINVERO_UPDATE_HOST + "/Software_Versions/software-versions.xml");
}

void UpdateThread::setVersionListAddressForTesting (const juce::URL& address)
{
    JUCE_ASSERT_MESSAGE_THREAD
    versionListAddress = address.toString (true);
}

juce::URL UpdateThread::getVersionListAddress() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return juce::URL (versionListAddress);
}

void UpdateThread::setConnectionAddressesForTesting (std::function<juce::String (const juce::String&)> addressToConnectTo)
{
    JUCE_ASSERT_MESSAGE_THREAD
    connectionAddresses = std::move (addressToConnectTo);
}

void UpdateThread::setFetchLimitsForTesting (const FetchLimits& newLimits)
{
    JUCE_ASSERT_MESSAGE_THREAD
    fetchLimits = newLimits;
}

int UpdateThread::getRunningVersion()
{
    return parseVersionNumber (JucePlugin_VersionString);
}

std::unique_ptr<juce::XmlElement> UpdateThread::parseVersionList (const juce::MemoryBlock& reply)
{
    return parseUntrustedXml (decodeText (reply.getData(), reply.getSize()), maxVersionListNesting);
}

std::unique_ptr<VersionInfo> UpdateThread::findNewerVersion (const juce::XmlElement& versionList, int runningVersion)
{
    auto* product = findFirstChildIgnoringCase (versionList, getProductElementName());

    if (product == nullptr)
        return {};

    auto* versions = findFirstChildIgnoringCase (*product, "versions");

    if (versions == nullptr)
        return {};

    std::unique_ptr<VersionInfo> chosen;
    auto best = runningVersion;

    for (auto* entry : versions->getChildIterator())
    {
        if (entry->isTextElement())
            continue;

        const auto versionString = entry->getStringAttribute ("versionstring");
        const auto value = parseVersionNumber (versionString);

        if (value > best)
        {
            best = value;
            chosen = std::make_unique<VersionInfo> (VersionInfo { versionString, entry->getStringAttribute ("downloadurl") });
        }
    }

    return chosen;
}

void UpdateThread::run()
{
    juce::MemoryBlock reply;
    const auto fetched = fetchReply (addressOfRunningCheck, limitsOfRunningCheck, connectionAddressesOfRunningCheck, reply);

    // Stopped while fetching: the plug-in is going away, nobody waits for a result.
    if (threadShouldExit())
        return;

    const auto versionList = fetched ? parseVersionList (reply) : nullptr;
    reply.reset();

    {
        const juce::ScopedLock sl (updateStatusLock);
        statusText = TRANS ("Checking for updates...");
    }

    const auto timeStamp = juce::Time::getCurrentTime().formatted ("%b %d %Y / %H:%M:%S");

    if (versionList == nullptr)
    {
        setStatusToResult ("errorCheckingVersion", timeStamp);
    }
    else if (auto newer = findNewerVersion (*versionList, getRunningVersion()))
    {
        (new ShowDialogMessage (std::move (newer)))->post();
        setStatusToResult ("newVersionAvailableTitle", timeStamp);
    }
    else
    {
        setStatusToResult ("noNewVersionAvailable", timeStamp);
    }

    (new NotifyListenerMessage())->post();
}

void UpdateThread::setStatusToResult (const char* resultKey, const juce::String& timeStamp)
{
    const juce::ScopedLock sl (updateStatusLock);
    statusText = juce::translate (resultKey) + "\n" + TRANS ("lastCheck") + timeStamp;
}

bool UpdateThread::fetchReply (const juce::String& address, const FetchLimits& limits,
                               const std::function<juce::String (const juce::String&)>& addressToConnectTo,
                               juce::MemoryBlock& reply)
{
    {
        const juce::ScopedLock sl (streamLock);
        fetchExpired = false;
    }

    // connect() and read() can block for long on a server that trickles its reply.
    const auto endTime = juce::Time::getMillisecondCounter() + (juce::uint32) limits.fetchTimeoutMs;
    const Deadline deadline (limits.fetchTimeoutMs, [this] { expireFetch(); });

    auto current = address;

    for (int numRedirects = 0;; ++numRedirects)
    {
        // JUCE cannot restrict the schemes that curl follows (it would follow https to
        // http or ftp), so the fetch follows redirects itself, each only to https.
        juce::WebInputStream stream (juce::URL::createWithoutParsing (addressToConnectTo ? addressToConnectTo (current) : current), false);
        stream.withConnectionTimeout (limits.connectionTimeoutMs)
              .withNumRedirectsToFollow (0);

        if (! startUsing (stream))
            return false;

        juce::String location;
        const auto complete = readReply (stream, endTime, limits.maxReplyBytes, reply, location);
        stopUsing();

        if (location.isEmpty())
            return complete && ! threadShouldExit();

        if (numRedirects == maxRedirects)
            return false;

        current = getRedirectTarget (current, location);

        if (current.isEmpty())
            return false;
    }
}

juce::String UpdateThread::getRedirectTarget (const juce::String& answeringAddress, const juce::String& location)
{
    const auto target = location.trim();

    if (target.isEmpty())
        return {};

    for (auto p = target.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= 0x20 || *p >= 0x7f)
            return {};

    const auto schemeEnd = answeringAddress.indexOf ("://");
    const auto pathStart = answeringAddress.indexOfAnyOf ("/?#", schemeEnd < 0 ? 0 : schemeEnd + 3);
    const auto origin = pathStart < 0 ? answeringAddress : answeringAddress.substring (0, pathStart);
    const auto withoutFragment = answeringAddress.upToFirstOccurrenceOf ("#", false, false);
    const auto withoutQuery = withoutFragment.upToFirstOccurrenceOf ("?", false, false);

    // A scheme is letters, digits, "+", "-" and "." before a ":" that comes before any "/", "?" or "#".
    const auto colon = target.indexOfChar (':');
    const auto firstSeparator = target.indexOfAnyOf ("/?#");
    const auto hasScheme = colon > 0 && (firstSeparator < 0 || colon < firstSeparator)
                           && target.substring (0, colon).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");

    juce::String resolved;

    if (hasScheme)
        resolved = target;
    else if (target.startsWith ("//"))
        resolved = answeringAddress.substring (0, juce::jmax (0, schemeEnd)) + ":" + target;
    else if (target.startsWithChar ('/'))
        resolved = origin + target;
    else if (target.startsWithChar ('?'))
        resolved = withoutQuery + target;
    else if (target.startsWithChar ('#'))
        resolved = withoutFragment;
    else if (pathStart < 0 || withoutQuery.length() <= pathStart)
        resolved = origin + "/" + target;
    else
        resolved = withoutQuery.upToLastOccurrenceOf ("/", true, false) + target;

    if (! resolved.startsWithIgnoreCase ("https://"))
        return {};

    // Only with a host: what follows a user name and comes before a port.
    const auto authorityEnd = resolved.indexOfAnyOf ("/?#", 8);
    const auto authority = resolved.substring (8, authorityEnd < 0 ? resolved.length() : authorityEnd);
    const auto hostAndPort = authority.fromLastOccurrenceOf ("@", false, false);
    const auto hasHost = hostAndPort.startsWithChar ('[') ? hostAndPort.indexOfChar (']') > 1
                                                          : hostAndPort.isNotEmpty() && ! hostAndPort.startsWithChar (':');

    return hasHost ? resolved : juce::String();
}

bool UpdateThread::startUsing (juce::WebInputStream& stream)
{
    const juce::ScopedLock sl (streamLock);

    if (threadShouldExit() || fetchExpired)
        return false;

    activeStream = &stream;
    return true;
}

void UpdateThread::stopUsing()
{
    const juce::ScopedLock sl (streamLock);
    activeStream = nullptr;
}

void UpdateThread::cancelFetch()
{
    const juce::ScopedLock sl (streamLock);

    if (activeStream != nullptr)
        activeStream->cancel();
}

void UpdateThread::expireFetch()
{
    const juce::ScopedLock sl (streamLock);
    fetchExpired = true;

    if (activeStream != nullptr)
        activeStream->cancel();
}

bool UpdateThread::readReply (juce::WebInputStream& stream, juce::uint32 deadline, int maxReplyBytes,
                              juce::MemoryBlock& reply, juce::String& redirectLocation)
{
    if (! stream.connect (nullptr))
        return false;

    const auto status = stream.getStatusCode();

    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
    {
        redirectLocation = stream.getResponseHeaders()["Location"];
        return false;
    }

    if (status < 200 || status > 299)
        return false;

    // JUCE's curl stream moves its buffer down after every read, so small reads are slow.
    char buffer[16384];

    while (! threadShouldExit())
    {
        const auto numRead = stream.read (buffer, (int) sizeof (buffer));

        if (numRead <= 0)
            break;

        reply.append (buffer, (size_t) numRead);

        // While data flows, the stream's lock is rarely free for the deadline's cancel, so look here too.
        if (reply.getSize() > (size_t) maxReplyBytes || (juce::int32) (juce::Time::getMillisecondCounter() - deadline) > 0)
            return false;
    }

    return ! threadShouldExit() && ! stream.isError();
}
