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
    JUCE_ASSERT_MESSAGE_THREAD
    return listener;
}

void UpdateThread::startUpdateCheck (bool force)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isThreadRunning() || (updateCheckStarted && ! force))
        return;

    addressOfRunningCheck = versionListAddress;
    limitsOfRunningCheck = fetchLimits;
    updateCheckStarted = true;
    startThread();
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
    const auto fetched = fetchReply (addressOfRunningCheck, limitsOfRunningCheck, reply);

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

bool UpdateThread::fetchReply (const juce::String& address, const FetchLimits& limits, juce::MemoryBlock& reply)
{
    juce::WebInputStream stream (juce::URL (address), false);

    // A redirect could lead off HTTPS (to http:// or ftp://), and JUCE gives no way
    // to restrict the schemes that are followed, so none is followed.
    stream.withConnectionTimeout (limits.connectionTimeoutMs)
          .withNumRedirectsToFollow (0);

    {
        const juce::ScopedLock sl (streamLock);

        if (threadShouldExit())
            return false;

        activeStream = &stream;
    }

    bool complete;

    {
        // connect() and read() can block for long on a server that trickles its reply.
        const auto endTime = juce::Time::getMillisecondCounter() + (juce::uint32) limits.fetchTimeoutMs;
        const Deadline deadline (limits.fetchTimeoutMs, [this] { cancelFetch(); });
        complete = readReply (stream, endTime, limits.maxReplyBytes, reply);
    }

    {
        const juce::ScopedLock sl (streamLock);
        activeStream = nullptr;
    }

    return complete && ! threadShouldExit();
}

void UpdateThread::cancelFetch()
{
    const juce::ScopedLock sl (streamLock);

    if (activeStream != nullptr)
        activeStream->cancel();
}

bool UpdateThread::readReply (juce::WebInputStream& stream, juce::uint32 deadline, int maxReplyBytes, juce::MemoryBlock& reply)
{
    if (! stream.connect (nullptr))
        return false;

    const auto status = stream.getStatusCode();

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
