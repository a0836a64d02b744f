#include "LocalHttpServer.h"

#include <sys/socket.h>

LocalHttpServer::LocalHttpServer() : juce::Thread ("LocalHttpServer") {}

LocalHttpServer::~LocalHttpServer()
{
    stopThread (10000);
    listener.close();
}

bool LocalHttpServer::start()
{
    if (! listener.createListener (0, "127.0.0.1"))
        return false;

    port = listener.getBoundPort();
    startThread();
    return port > 0;
}

juce::URL LocalHttpServer::getAddress() const
{
    return juce::URL ("http://127.0.0.1:" + juce::String (port) + "/Software_Versions/software-versions.xml");
}

void LocalHttpServer::setReply (int statusCode, const juce::String& body)
{
    const juce::ScopedLock sl (replyLock);
    replyStatus = statusCode;
    replyBody = body;
}

int LocalHttpServer::findClosedPort()
{
    juce::StreamingSocket probe;

    if (! probe.createListener (0, "127.0.0.1"))
        return 1;

    const auto freePort = probe.getBoundPort();
    probe.close();
    return freePort;
}

void LocalHttpServer::run()
{
    while (! threadShouldExit())
    {
        if (listener.waitUntilReady (true, 50) != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection == nullptr)
            continue;

        ++numConnections;
        serve (*connection);
    }
}

void LocalHttpServer::serve (juce::StreamingSocket& connection)
{
    juce::MemoryBlock request;
    char buffer[1024];

    while (! threadShouldExit() && ! request.toString().contains ("\r\n\r\n"))
    {
        const auto ready = connection.waitUntilReady (true, 50);

        if (ready < 0)
            return;

        if (ready == 0)
            continue;

        const auto numRead = connection.read (buffer, (int) sizeof (buffer), false);

        if (numRead <= 0)
            return;

        request.append (buffer, (size_t) numRead);
    }

    switch (behaviour.load())
    {
        case Behaviour::closeAtOnce:
            return;

        case Behaviour::hang:
            while (! threadShouldExit())
                juce::Thread::sleep (10);
            return;

        case Behaviour::reply:
        case Behaviour::cutShort:
            break;
    }

    int status;
    juce::String body;

    {
        const juce::ScopedLock sl (replyLock);
        status = replyStatus;
        body = replyBody;
    }

    const auto bodyBytes = body.toStdString();
    const auto header = "HTTP/1.1 " + juce::String (status) + " Reply\r\n"
                      + "Content-Type: text/xml\r\n"
                      + "Content-Length: " + juce::String ((int) bodyBytes.size() + (behaviour == Behaviour::cutShort ? 100 : 0)) + "\r\n"
                      + "Connection: close\r\n\r\n";

    sendAll (connection, header.toStdString() + bodyBytes);
}

bool LocalHttpServer::sendAll (juce::StreamingSocket& connection, const std::string& bytes)
{
    size_t sent = 0;

    while (sent < bytes.size() && ! threadShouldExit())
    {
        // MSG_NOSIGNAL: a client that has gone away must not end the test with SIGPIPE.
        const auto numSent = ::send (connection.getRawSocketHandle(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

        if (numSent <= 0)
            return false;

        sent += (size_t) numSent;
    }

    return sent == bytes.size();
}
