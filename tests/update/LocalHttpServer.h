#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>

/**
    A tiny HTTP server on 127.0.0.1 for the update tests. It serves every request
    with the reply that it was given, or behaves badly on purpose.

    Threads: the server runs its own thread; the setters are called before
    requests arrive.
*/
class LocalHttpServer : private juce::Thread
{
public:
    enum class Behaviour
    {
        reply,          // sends the status line, headers and body
        closeAtOnce,    // reads the request and closes the connection without a reply
        cutShort,       // announces a longer body than it sends, then closes the connection
        hang,           // reads the request and never answers, until the client goes away
        hold            // reads the request and sends the reply once releaseReply() is called,
                        // unless the client goes away first
    };

    /** setPadding's value for a body that never ends. */
    static constexpr juce::int64 endless = -1;

    LocalHttpServer();
    ~LocalHttpServer() override;

    /** Starts listening on a free port; false when no port could be opened. */
    bool start();

    /** The address of the version list on this server. */
    juce::URL getAddress() const;

    /** This server's port. */
    int getPort() const { return port; }

    void setBehaviour (Behaviour newBehaviour) { behaviour = newBehaviour; }
    void setReply (int statusCode, const juce::String& body);

    /** The reply's body as raw bytes, which need not be valid UTF-8. */
    void setReplyBytes (int statusCode, const std::string& bodyBytes);

    /** One more header line, such as "Location: http://...". */
    void setExtraHeader (const juce::String& headerLine);

    /** Appends an XML comment of numBytes filler bytes after the body, or a comment
        that never ends (and no Content-Length) when numBytes is endless. */
    void setPadding (juce::int64 numBytes);

    /** Sends the reply, headers included, in pieces of bytesPerPiece with a pause after each. */
    void setPacing (int bytesPerPiece, int pauseMs);

    /** Lets a held reply go (Behaviour::hold), now and for later requests. */
    void releaseReply() { released = true; }

    /** Holds the replies of later requests again until the next releaseReply(). */
    void holdReply() { released = false; }

    /** Waits this long after each request before the reply starts. */
    void setReplyDelay (int delayMs) { replyDelay = delayMs; }

    /** The number of connections accepted so far. */
    int getNumConnections() const { return numConnections; }

    /** The number of reply bytes handed to the connections so far; the system's socket
        buffers hold some megabytes of them when a client stops reading. */
    juce::int64 getNumBytesSent() const { return numBytesSent; }

    /** The number of replies sent whole, to the last byte. */
    int getNumWholeReplies() const { return numWholeReplies; }

    /** A port on 127.0.0.1 where nothing listens. */
    static int findClosedPort();

private:
    void run() override;
    void serve (juce::StreamingSocket& connection);
    void waitUntilClientLeaves (juce::StreamingSocket& connection);
    bool waitForReleaseOrClientLeaving (juce::StreamingSocket& connection);
    bool sendReply (juce::StreamingSocket& connection);
    bool sendPaced (juce::StreamingSocket& connection, const char* data, size_t size);
    bool sendAll (juce::StreamingSocket& connection, const char* data, size_t size);

    juce::StreamingSocket listener;
    int port = 0;
    std::atomic<Behaviour> behaviour { Behaviour::reply };
    std::atomic<int> numConnections { 0 };
    std::atomic<juce::int64> numBytesSent { 0 };
    std::atomic<int> numWholeReplies { 0 };
    std::atomic<int> replyDelay { 0 };
    std::atomic<bool> released { false };

    juce::CriticalSection replyLock;
    int replyStatus = 200;
    std::string replyBody;
    juce::String extraHeader;
    juce::int64 padding = 0;
    int piece = 0, pause = 0;

    JUCE_DECLARE_NON_COPYABLE (LocalHttpServer)
};
