#pragma once

#include "LocalHttpServer.h"

#include "update/UpdateCheckFinishedListener.h"
#include "update/UpdateComponent.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <ostream>
#include <vector>

class UpdateThread;

namespace update_test_support
{
/** The open new-version dialogs, in the desktop's order. */
std::vector<juce::DialogWindow*> findUpdateDialogs();

/** The content of a new-version dialog. */
UpdateComponent* getUpdateComponent (juce::DialogWindow& dialog);

/** Closes every open new-version dialog and waits until they are deleted. */
void closeUpdateDialogs();

/** Records each call and what was to be seen at that moment. */
struct RecordingListener : public UpdateCheckFinishedListener
{
    void updateCheckFinished() override;

    int numCalls = 0;
    juce::String statusWhenTold;
    size_t numDialogsWhenTold = 0;
};

UpdateThread& updateThread();

enum class Result
{
    error,
    noNewVersion,
    newVersion
};

/** The status texts of one interface language. */
struct Language
{
    const char* displayLanguage;
    const char* error;
    const char* noNewVersion;
    const char* newVersion;
    const char* lastCheck;
};

extern const Language english;
extern const Language german;

void PrintTo (const Language& language, std::ostream* os);

/** Checks "<result>\n<last check><time stamp>" with a time stamp such as "May 11 2020 / 18:09:39". */
void expectStatus (const juce::String& status, const Language& language, Result result);

/** A version list with another product's newer entry before the product's element. */
juce::String versionList (const juce::String& productContent, const juce::String& productName = "norlixlinvero");

/** One entry of a version list. */
juce::String entry (const juce::String& version, const juce::String& url);

/** One HTTPS connection served by Python with a self-signed certificate, which a
    client that verifies certificates refuses. */
class SelfSignedHttpsServer
{
public:
    SelfSignedHttpsServer();
    ~SelfSignedHttpsServer();

    /** Makes the certificate and starts the server; false when the tools are missing. */
    bool start (const juce::String& body);

    /** The address of the version list on this server. */
    juce::URL getAddress() const;

    /** This server's port. */
    int getPort() const { return port; }

    /** What the server reported about its one connection. */
    juce::String finish();

private:
    juce::File folder;
    juce::ChildProcess process;
    int port = 0;

    JUCE_DECLARE_NON_COPYABLE (SelfSignedHttpsServer)
};

/** A check started by hand against the local server, with the listener in the slot. */
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Starts a check by hand and waits until the listener has been told. */
    bool runCheck();

    /** Waits until a running check has ended and its messages have been delivered. */
    bool waitForCheckToEnd();

    LocalHttpServer server;
    RecordingListener listener;
};
} // namespace update_test_support
