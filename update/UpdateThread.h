#pragma once

#include "UpdateCheckFinishedListener.h"
#include "VersionInfo.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Guards UpdateThread's status text, and nothing else. Lives as long as the library. */
extern juce::CriticalSection updateStatusLock;

/** True once an update check has been started in this process; the plug-in never resets it. Message thread. */
extern bool updateCheckStarted;

/**
    The process-wide update checker: a background thread that fetches the maker's
    version list, compares it with the running version and leaves a status text
    (the outcome and the time of the check). When the list names a newer version
    it posts a ShowDialogMessage; after every check it posts a NotifyListenerMessage,
    which tells the one listener on the message thread.

    The thread runs one check and ends. The automatic check (DelayedUpdateChecker)
    happens at most once per process and not at all after a manual one; a manual
    check starts whenever none is running.

    The reply is untrusted: the fetch follows at most maxRedirects redirects, each
    only to https, accepts only a 2xx status, ends after a bounded time (a helper
    thread cancels it at the deadline, redirects included) and at a bounded size,
    and the bytes are decoded and parsed without trusting them. stopUpdateCheck()
    cancels a fetch in progress, so the thread always ends by itself and is never killed.

    JUCE's shutdown (the last plug-in instance gone) also stops a running check, before
    it deletes the MessageManager: each check registers a DeletedAtShutdown object that
    does it, so the thread never posts into a MessageManager being deleted, and a check
    started after JUCE comes up again posts into the new one.

    Threads: run() on the update thread; getStatusText() on any thread;
    stopUpdateCheck() and the destructor on the thread that unloads the plug-in or
    shuts JUCE down;
    everything else on the message thread (setListener and clearListener also under
    the message-manager lock, since the System panel comes and goes with the editor).
*/
class UpdateThread : public juce::Thread
{
public:
    /** Stops a running check and waits for the thread to end. */
    ~UpdateThread() override;

    /** The process's update thread, built on first use. */
    static UpdateThread& getInstance();

    /** A copy of the status text, taken under updateStatusLock. Any thread. */
    juce::String getStatusText() const;

    /** Fills the listener slot, replacing any earlier listener. */
    void setListener (UpdateCheckFinishedListener* newListener);

    /** Empties the listener slot, whoever filled it. */
    void clearListener();

    /** The listener slot. */
    UpdateCheckFinishedListener* getListener() const;

    /** Starts a check when none is running and either none was started yet in this
        process or force is true; otherwise does nothing. */
    void startUpdateCheck (bool force);

    /** Asks a running check to stop, cancels its fetch and waits until the thread has ended. */
    void stopUpdateCheck();

    /** The address of the version list on the maker's update server. */
    static juce::URL getDefaultVersionListAddress();

    /** Points the following checks at another address; tests use a local server. */
    void setVersionListAddressForTesting (const juce::URL& address);

    /** The address that the next check fetches. */
    juce::URL getVersionListAddress() const;

    /** Maps each address that the following checks fetch, redirects included, to the address
        they connect to instead (the check still treats the address as its own); tests serve
        https addresses from local plain-HTTP servers this way. An empty function connects
        to the address itself. */
    void setConnectionAddressesForTesting (std::function<juce::String (const juce::String&)> addressToConnectTo);

    /** The running plug-in's version, encoded by parseVersionNumber. */
    static int getRunningVersion();

    /** The document element of a reply's bytes, decoded with decodeText and parsed with
        parseUntrustedXml; nullptr when the reply is empty, not well-formed XML, has a
        document type declaration or nests deeper than maxVersionListNesting. Any thread. */
    static std::unique_ptr<juce::XmlElement> parseVersionList (const juce::MemoryBlock& reply);

    /** Picks the entry of a version list whose version is the highest one above
        runningVersion (the first of equal ones); nullptr when there is none. */
    static std::unique_ptr<VersionInfo> findNewerVersion (const juce::XmlElement& versionList,
                                                          int runningVersion);

    /** One check. */
    void run() override;

    /** The most redirects one fetch follows (JUCE's default). */
    static constexpr int maxRedirects = 5;

    /** The address that a redirect's Location leads to, resolved against the address that
        answered with it; empty unless it is an https address with a host. Any thread. */
    static juce::String getRedirectTarget (const juce::String& answeringAddress, const juce::String& location);

    /** The bounds of one fetch. */
    struct FetchLimits
    {
        int connectionTimeoutMs; // connection time-out; a reply that stalls for as long is abandoned too
        int fetchTimeoutMs;      // the whole fetch, connection included, is abandoned after this time
        int maxReplyBytes;       // larger replies are not accepted
    };

    static constexpr FetchLimits defaultFetchLimits { 10000, 60000, 1024 * 1024 };

    /** Replaces the bounds of the following checks; tests shorten them. */
    void setFetchLimitsForTesting (const FetchLimits& newLimits);

    /** Deepest element nesting of an accepted version list: the list needs four levels
        (document, product, "versions", entry); the rest is room for markup the check ignores. */
    static constexpr int maxVersionListNesting = 16;

private:
    class StopAtJuceShutdown;

    UpdateThread();

    void juceShuttingDown (StopAtJuceShutdown* stopper);

    bool fetchReply (const juce::String& address, const FetchLimits& limits,
                     const std::function<juce::String (const juce::String&)>& addressToConnectTo,
                     juce::MemoryBlock& reply);
    bool readReply (juce::WebInputStream& stream, juce::uint32 deadline, int maxReplyBytes,
                    juce::MemoryBlock& reply, juce::String& redirectLocation);
    bool startUsing (juce::WebInputStream& stream);
    void stopUsing();
    void cancelFetch();
    void expireFetch();
    void setStatusToResult (const char* resultKey, const juce::String& timeStamp);

    UpdateCheckFinishedListener* listener = nullptr;
    juce::String statusText;

    // Kept as text: copy-assigning a juce::URL copies an empty MemoryBlock through memcpy with null pointers.
    juce::String versionListAddress;
    juce::String addressOfRunningCheck;

    FetchLimits fetchLimits = defaultFetchLimits;
    FetchLimits limitsOfRunningCheck = defaultFetchLimits;

    std::function<juce::String (const juce::String&)> connectionAddresses, connectionAddressesOfRunningCheck;

    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;
    bool fetchExpired = false;

    // Registered with JUCE while a check may run in its lifetime; guarded by streamLock.
    StopAtJuceShutdown* juceShutdownStopper = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateThread)
};
