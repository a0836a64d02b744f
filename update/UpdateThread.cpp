#include "UpdateThread.h"

#include "NotifyListenerMessage.h"
#include "ShowDialogMessage.h"
#include "VersionNumber.h"

#include <juce_events/juce_events.h>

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
    JUCE_ASSERT_MESSAGE_THREAD
    listener = newListener;
}

void UpdateThread::clearListener()
{
    JUCE_ASSERT_MESSAGE_THREAD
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
    updateCheckStarted = true;
    startThread();
}

void UpdateThread::stopUpdateCheck()
{
    signalThreadShouldExit();

    {
        const juce::ScopedLock sl (streamLock);

        if (activeStream != nullptr)
            activeStream->cancel();
    }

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

int UpdateThread::getRunningVersion()
{
    return parseVersionNumber (JucePlugin_VersionString);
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
    const auto versionList = fetchVersionList (addressOfRunningCheck);

    // Stopped while fetching: the plug-in is going away, nobody waits for a result.
    if (threadShouldExit())
        return;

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

std::unique_ptr<juce::XmlElement> UpdateThread::fetchVersionList (const juce::String& address)
{
    juce::WebInputStream stream (juce::URL (address), false);
    stream.withConnectionTimeout (connectionTimeoutMs);

    {
        const juce::ScopedLock sl (streamLock);

        if (threadShouldExit())
            return {};

        activeStream = &stream;
    }

    juce::MemoryBlock reply;
    const auto complete = readReply (stream, reply);

    {
        const juce::ScopedLock sl (streamLock);
        activeStream = nullptr;
    }

    if (! complete || threadShouldExit())
        return {};

    return juce::XmlDocument::parse (juce::String::createStringFromData (reply.getData(), (int) reply.getSize()));
}

bool UpdateThread::readReply (juce::WebInputStream& stream, juce::MemoryBlock& reply)
{
    if (! stream.connect (nullptr))
        return false;

    const auto status = stream.getStatusCode();

    if (status < 200 || status > 299)
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) fetchTimeoutMs;
    char buffer[1024];

    while (! threadShouldExit())
    {
        const auto numRead = stream.read (buffer, (int) sizeof (buffer));

        if (numRead <= 0)
            break;

        reply.append (buffer, (size_t) numRead);

        if (reply.getSize() > (size_t) maxReplyBytes || juce::Time::getMillisecondCounter() > deadline)
            return false;
    }

    return ! threadShouldExit() && ! stream.isError();
}
