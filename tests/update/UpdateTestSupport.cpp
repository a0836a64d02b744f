/*
 * Helpers shared by the update-check tests: finding new-version dialogs, a listener that records
 * what could be seen when it was told, the expected status texts per language, version-list
 * builders, a one-shot HTTPS server run by Python with a fresh self-signed certificate, and a
 * fixture. The fixture points the update thread singleton at the local server in SetUp. TearDown
 * stops any check, closes dialogs and restores the default address, limits and connection mapping,
 * so each test starts from the same state. A test calls runCheck, which returns once the listener
 * is told, and then waitForCheckToEnd, which waits for the thread itself to stop.
 */
#include "UpdateTestSupport.h"

#include "support/TestHelpers.h"
#include "update/UpdateThread.h"

#include <regex>
#include <string>

namespace update_test_support
{
std::vector<juce::DialogWindow*> findUpdateDialogs()
{
    std::vector<juce::DialogWindow*> dialogs;

    // Only top-level windows that are DialogWindows with an UpdateComponent as content are
    // counted; other windows are skipped.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (getUpdateComponent (*dialog) != nullptr)
                dialogs.push_back (dialog);

    return dialogs;
}

UpdateComponent* getUpdateComponent (juce::DialogWindow& dialog)
{
    return dynamic_cast<UpdateComponent*> (dialog.getContentComponent());
}

void closeUpdateDialogs()
{
    for (auto* dialog : findUpdateDialogs())
        dialog->exitModalState (0);

    // exitModalState only asks the dialog to close, and removal happens on the message loop, so
    // messages are pumped for up to 5000 ms until none remain; a time-out is not reported.
    testing_support::pumpMessagesUntil ([] { return findUpdateDialogs().empty(); }, 5000);
}

void RecordingListener::updateCheckFinished()
{
    ++numCalls;
    // Read at the moment of the call, so a test sees the status and dialogs as they were when it
    // was told, not as later messages changed them.
    statusWhenTold = UpdateThread::getInstance().getStatusText();
    numDialogsWhenTold = findUpdateDialogs().size();
}

UpdateThread& updateThread()
{
    return UpdateThread::getInstance();
}

const Language english { "en-US",
                         "There was an error checking for the latest version.",
                         "No new version.",
                         "New version available!",
                         "Last check " };

const Language german { "de-DE",
                        "Es ist ein Fehler aufgetreten bei der Überprüfung auf eine neue Version.",
                        "Keine neue Version.",
                        "Neue Version verfügbar!",
                        "Letzte Überprüfung " };

void PrintTo (const Language& language, std::ostream* os)
{
    *os << language.displayLanguage;
}

namespace
{
std::string expectedResultLine (const Language& language, Result result)
{
    switch (result)
    {
        case Result::error:        return language.error;
        case Result::noNewVersion: return language.noNewVersion;
        case Result::newVersion:   return language.newVersion;
    }

    // Reached only for a value outside the enum; the prefix is then just the line break and the
    // last-check text.
    return {};
}
} // namespace

void expectStatus (const juce::String& status, const Language& language, Result result)
{
    const auto text = status.toStdString();
    // For english and newVersion the prefix is "New version available!\nLast check ", and the time
    // stamp follows directly.
    const auto prefix = expectedResultLine (language, result) + "\n" + language.lastCheck;

    // An ASSERT in a void helper returns only from this function, so the time-stamp checks below
    // are skipped on a mismatch.
    ASSERT_EQ (text.substr (0, prefix.size()), prefix) << "status: " << text;

    const auto timeStamp = text.substr (prefix.size());
    EXPECT_TRUE (std::regex_match (timeStamp, std::regex (R"(\S+ \d\d \d{4} / \d\d:\d\d:\d\d)")))
        << "time stamp: " << timeStamp;

    const auto today = juce::Time::getCurrentTime().formatted ("%b %d %Y").toStdString();
    const auto yesterday = (juce::Time::getCurrentTime() - juce::RelativeTime::days (1)).formatted ("%b %d %Y").toStdString();
    const auto date = timeStamp.substr (0, today.size());
    // Yesterday is accepted as well, for a check that ran just before midnight and is compared
    // just after it.
    EXPECT_TRUE (date == today || date == yesterday) << "time stamp: " << timeStamp;
}

juce::String versionList (const juce::String& productContent, const juce::String& productName)
{
    // The other product's entry, 9.0.0, comes first and is newer than any tested entry, so a check
    // that read the wrong element would report a new version.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SoftwareVersions>\n"
           "  <othersoftware><versions><entry versionstring=\"9.0.0\" downloadurl=\"https://other.example/\"/></versions></othersoftware>\n"
           "  <" + productName + ">" + productContent + "</" + productName + ">\n"
           "</SoftwareVersions>\n";
}

juce::String entry (const juce::String& version, const juce::String& url)
{
    return "<entry versionstring=\"" + version + "\" downloadurl=\"" + url + "\"/>";
}

SelfSignedHttpsServer::SelfSignedHttpsServer()
{
    folder = testing_support::makeUniqueTemporaryFolder ("linvero-tls-");
}

SelfSignedHttpsServer::~SelfSignedHttpsServer()
{
    process.kill();
    folder.deleteRecursively();
}

bool SelfSignedHttpsServer::start (const juce::String& body)
{
    const auto cert = folder.getChildFile ("cert.pem");
    const auto key = folder.getChildFile ("key.pem");
    const auto bodyFile = folder.getChildFile ("body.xml");
    const auto script = folder.getChildFile ("server.py");

    juce::ChildProcess openssl;

    if (! openssl.start (juce::StringArray { "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                             "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                                             "-keyout", key.getFullPathName(), "-out", cert.getFullPathName() })
        || ! openssl.waitForProcessToFinish (20000) || openssl.getExitCode() != 0)
        return false;

    bodyFile.replaceWithText (body);
    // Binding to port 0 lets the system choose a free port, which the script prints first; it then
    // accepts one connection within 30 s, serves the body and prints whether the handshake failed.
    script.replaceWithText (R"(
import socket, ssl, sys
context = ssl.SSLContext (ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain (sys.argv[1], sys.argv[2])
body = open (sys.argv[3], "rb").read()
listener = socket.socket()
listener.bind (("127.0.0.1", 0))
listener.listen (1)
listener.settimeout (30)
print (listener.getsockname()[1], flush=True)
connection, _ = listener.accept()
try:
    tls = context.wrap_socket (connection, server_side=True)
    tls.recv (4096)
    tls.sendall (b"HTTP/1.1 200 OK\r\nContent-Length: " + str (len (body)).encode() + b"\r\nConnection: close\r\n\r\n" + body)
    print ("served", flush=True)
except ssl.SSLError as e:
    print ("handshake failed:", e.reason, flush=True)
)");

    if (! process.start (juce::StringArray { "python3", script.getFullPathName(), cert.getFullPathName(),
                                             key.getFullPathName(), bodyFile.getFullPathName() }))
        return false;

    juce::String firstLine;
    char c = 0;

    // Reads one byte at a time up to the first line break; if the process ends before printing,
    // the port stays 0 and start returns false.
    while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
        firstLine << c;

    port = firstLine.trim().getIntValue();
    return port > 0;
}

juce::URL SelfSignedHttpsServer::getAddress() const
{
    return juce::URL ("https://127.0.0.1:" + juce::String (port) + "/Software_Versions/software-versions.xml");
}

juce::String SelfSignedHttpsServer::finish()
{
    if (! process.waitForProcessToFinish (30000))
        process.kill();

    return process.readAllProcessOutput().trim();
}

void UpdateCheckTest::SetUp()
{
    ASSERT_TRUE (server.start());
    updateThread().setVersionListAddressForTesting (server.getAddress());
    updateThread().setListener (&listener);
}

void UpdateCheckTest::TearDown()
{
    updateThread().stopUpdateCheck();
    testing_support::pumpMessages (20);
    closeUpdateDialogs();
    updateThread().clearListener();
    updateThread().setVersionListAddressForTesting (UpdateThread::getDefaultVersionListAddress());
    updateThread().setFetchLimitsForTesting (UpdateThread::defaultFetchLimits);
    updateThread().setConnectionAddressesForTesting ({});
}

bool UpdateCheckTest::runCheck()
{
    // Comparing with the count taken before the start lets runCheck be called more than once in a
    // test.
    const auto callsBefore = listener.numCalls;
    updateThread().startUpdateCheck (true);
    return testing_support::pumpMessagesUntil ([&] { return listener.numCalls > callsBefore; }, 60000);
}

bool UpdateCheckTest::waitForCheckToEnd()
{
    // After the thread has stopped, messages are pumped once more so those it posted at its end
    // are delivered; the comma expression makes that part always true.
    return testing_support::pumpMessagesUntil ([] { return ! updateThread().isThreadRunning(); }, 60000)
           && (testing_support::pumpMessages (50), true);
}
} // namespace update_test_support
