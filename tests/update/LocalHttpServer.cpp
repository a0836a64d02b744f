/*
 * Runs an HTTP server on a background thread, one connection at a time: run accepts each
 * connection, serve reads up to the blank line ending the headers and then acts by the current
 * Behaviour, and sendReply builds the reply from the locked settings and sends it through
 * sendPaced and sendAll. The counters are atomics read by the test thread.
 */
#include "LocalHttpServer.h"

#include <cerrno>
#include <sys/socket.h>

LocalHttpServer::LocalHttpServer() : juce::Thread ("LocalHttpServer") {}

LocalHttpServer::~LocalHttpServer()
{
    // Stops the thread before closing the listener that it polls.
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
    setReplyBytes (statusCode, body.toStdString());
}

void LocalHttpServer::setReplyBytes (int statusCode, const std::string& bodyBytes)
{
    const juce::ScopedLock sl (replyLock);
    replyStatus = statusCode;
    replyBody = bodyBytes;
}

void LocalHttpServer::setExtraHeader (const juce::String& headerLine)
{
    const juce::ScopedLock sl (replyLock);
    extraHeader = headerLine;
}

void LocalHttpServer::setPadding (juce::int64 numBytes)
{
    const juce::ScopedLock sl (replyLock);
    padding = numBytes;
}

void LocalHttpServer::setPacing (int bytesPerPiece, int pauseMs)
{
    const juce::ScopedLock sl (replyLock);
    piece = bytesPerPiece;
    pause = pauseMs;
}

int LocalHttpServer::findClosedPort()
{
    juce::StreamingSocket probe;

    if (! probe.createListener (0, "127.0.0.1"))
        return 1;

    // Binding port 0 and closing again yields a port the system just had free, with nothing
    // listening on it; 1 is returned when the probe cannot bind.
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

        // Connections are served one after another on this thread, so a hanging or held reply
        // delays the next accept.
        ++numConnections;
        serve (*connection);
    }
}

void LocalHttpServer::serve (juce::StreamingSocket& connection)
{
    juce::MemoryBlock request;
    char buffer[1024];

    // Reads 1 KB at a time until the blank line that ends the headers, and no more after it; a
    // client that closes or errors ends the service with no reply.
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

    // behaviour is read once per request, after its headers arrive, so a change made by the test
    // applies from the next request on.
    switch (behaviour.load())
    {
        case Behaviour::closeAtOnce:
            return;

        case Behaviour::hang:
            waitUntilClientLeaves (connection);
            return;

        case Behaviour::hold:
            if (waitForReleaseOrClientLeaving (connection) && sendReply (connection))
                ++numWholeReplies;

            return;

        case Behaviour::reply:
        case Behaviour::cutShort:
            // wait returns true when woken before the delay ends, as when the thread is being
            // stopped; then no reply is sent.
            if (replyDelay > 0 && wait (replyDelay))
                return;

            if (sendReply (connection))
                ++numWholeReplies;

            return;
    }
}

void LocalHttpServer::waitUntilClientLeaves (juce::StreamingSocket& connection)
{
    char c;

    while (! threadShouldExit())
    {
        const auto ready = connection.waitUntilReady (true, 50);

        if (ready < 0 || (ready > 0 && connection.read (&c, 1, false) <= 0))
            return;
    }
}

bool LocalHttpServer::waitForReleaseOrClientLeaving (juce::StreamingSocket& connection)
{
    char c;

    while (! threadShouldExit() && ! released)
    {
        const auto ready = connection.waitUntilReady (true, 10);

        if (ready < 0 || (ready > 0 && connection.read (&c, 1, false) <= 0))
            return false;
    }

    return released;
}

bool LocalHttpServer::sendReply (juce::StreamingSocket& connection)
{
    int status;
    std::string body;
    juce::String extra;
    juce::int64 paddingBytes;

    {
        const juce::ScopedLock sl (replyLock);
        status = replyStatus;
        body = replyBody;
        extra = extraHeader;
        paddingBytes = padding;
    }

    const std::string commentStart = "<!--", commentEnd = "-->";
    auto header = "HTTP/1.1 " + juce::String (status) + " Reply\r\n"
                + "Content-Type: text/xml\r\n";

    if (paddingBytes != endless)
    {
        // cutShort announces 100 bytes more than it sends, so the client waits for bytes that
        // never come until the connection closes.
        auto length = (juce::int64) body.size() + (behaviour == Behaviour::cutShort ? 100 : 0);

        // Padding counts the comment markers too: a 20-byte body with 1000 bytes of padding gives
        // a Content-Length of 20 + 4 + 3 + 1000 = 1027.
        if (paddingBytes > 0)
            length += (juce::int64) (commentStart.size() + commentEnd.size()) + paddingBytes;

        header << "Content-Length: " << juce::String (length) << "\r\n";
    }

    if (extra.isNotEmpty())
        header << extra << "\r\n";

    header << "Connection: close\r\n\r\n";

    auto start = header.toStdString() + body;

    if (paddingBytes == 0)
        return sendPaced (connection, start.data(), start.size());

    start += commentStart;

    if (! sendPaced (connection, start.data(), start.size()))
        return false;

    const std::string filler (64 * 1024, 'x');

    // Endless padding stops only when a send fails; otherwise 64 KB pieces go out, the last one
    // shorter: 150000 bytes go as 65536, 65536 and 18928.
    for (auto remaining = paddingBytes; paddingBytes == endless || remaining > 0;)
    {
        const auto size = paddingBytes == endless ? filler.size() : (size_t) juce::jmin ((juce::int64) filler.size(), remaining);

        if (! sendPaced (connection, filler.data(), size))
            return false;

        remaining -= (juce::int64) size;
    }

    return sendPaced (connection, commentEnd.data(), commentEnd.size());
}

bool LocalHttpServer::sendPaced (juce::StreamingSocket& connection, const char* data, size_t size)
{
    int bytesPerPiece, pauseMs;

    {
        const juce::ScopedLock sl (replyLock);
        bytesPerPiece = piece;
        pauseMs = pause;
    }

    if (bytesPerPiece <= 0)
        return sendAll (connection, data, size);

    // Each piece goes through sendAll with a pause only between pieces, so 10 bytes in pieces of 4
    // go as 4, 4 and 2 with two pauses.
    for (size_t sent = 0; sent < size;)
    {
        const auto pieceSize = juce::jmin ((size_t) bytesPerPiece, size - sent);

        if (! sendAll (connection, data + sent, pieceSize))
            return false;

        sent += pieceSize;

        if (sent < size)
            wait (pauseMs);

        if (threadShouldExit())
            return false;
    }

    return true;
}

bool LocalHttpServer::sendAll (juce::StreamingSocket& connection, const char* data, size_t size)
{
    size_t sent = 0;

    while (sent < size && ! threadShouldExit())
    {
        // MSG_NOSIGNAL: a client that has gone away must not end the test with SIGPIPE.
        const auto numSent = ::send (connection.getRawSocketHandle(), data + sent, size - sent, MSG_NOSIGNAL);

        // JUCE's accepted sockets do not block: a full send buffer means "wait", not "gone".
        if (numSent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // Waits up to 50 ms for room in the send buffer; only an error ends the send, and a
            // time-out just tries again.
            if (connection.waitUntilReady (false, 50) < 0)
                return false;

            continue;
        }

        if (numSent <= 0)
            return false;

        sent += (size_t) numSent;
        numBytesSent += (juce::int64) numSent;
    }

    return sent == size;
}
