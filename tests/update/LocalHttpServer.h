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
        hang            // reads the request and never answers
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    /** Starts listening on a free port; false when no port could be opened. */
    bool start();

    /** The address of the version list on this server. */
    juce::URL getAddress() const;

    void setBehaviour (Behaviour newBehaviour) { behaviour = newBehaviour; }
    void setReply (int statusCode, const juce::String& body);

    /** The number of connections accepted so far. */
    int getNumConnections() const { return numConnections; }

    /** A port on 127.0.0.1 where nothing listens. */
    static int findClosedPort();

private:
    void run() override;
    void serve (juce::StreamingSocket& connection);
    bool sendAll (juce::StreamingSocket& connection, const std::string& bytes);

    juce::StreamingSocket listener;
    int port = 0;
    std::atomic<Behaviour> behaviour { Behaviour::reply };
    std::atomic<int> numConnections { 0 };

    juce::CriticalSection replyLock;
    int replyStatus = 200;
    juce::String replyBody;

    JUCE_DECLARE_NON_COPYABLE (LocalHttpServer)
};
