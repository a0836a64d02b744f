#include "LocalHttpServer.h"
#include "UpdateTestSupport.h"

#include "core/InterfaceTexts.h"
#include "support/TestHelpers.h"
#include "update/UpdateThread.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <ostream>

using namespace update_test_support;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

namespace
{
/** Lets the server's held reply go from inside JUCE's shutdown. Made after the check has
    started, so JUCE deletes it before anything that the check registered, while the
    MessageManager still exists and is about to be deleted. */
class ReleaseAtShutdown : private juce::DeletedAtShutdown
{
public:
    explicit ReleaseAtShutdown (LocalHttpServer& serverToRelease) : server (serverToRelease) {}
    ~ReleaseAtShutdown() override { server.releaseReply(); }

private:
    LocalHttpServer& server;

    JUCE_DECLARE_NON_COPYABLE (ReleaseAtShutdown)
};

/** When the reply of a check that is still fetching at JUCE's shutdown arrives. */
struct ShutdownCase
{
    const char* name;
    bool releaseDuringShutdown;
};

void PrintTo (const ShutdownCase& c, std::ostream* os) { *os << c.name; }

class UpdateCheckAtJuceShutdown : public ::testing::TestWithParam<ShutdownCase>
{
protected:
    void SetUp() override
    {
        loadInterfaceTexts (english.displayLanguage);
        ASSERT_TRUE (server.start());
        server.setReply (200, versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions>"));
        server.setBehaviour (LocalHttpServer::Behaviour::hold);
        updateThread().setVersionListAddressForTesting (server.getAddress());
        updateThread().setListener (&listener);
    }

    void TearDown() override
    {
        server.releaseReply();
        updateThread().stopUpdateCheck();
        pumpMessages (20);
        closeUpdateDialogs();
        updateThread().clearListener();
        updateThread().setVersionListAddressForTesting (UpdateThread::getDefaultVersionListAddress());
    }

    LocalHttpServer server;
    RecordingListener listener;
};

TEST_P (UpdateCheckAtJuceShutdown, StopsTheCheckBeforeTheMessageManagerGoesAndChecksAgainAfterwards)
{
    updateThread().startUpdateCheck (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getNumConnections() > 0; }, 10000));

    if (GetParam().releaseDuringShutdown)
        new ReleaseAtShutdown (server);

    // The test program keeps one JUCE initialiser for its whole run, so it does here what
    // the last plug-in instance's initialiser does when it goes, and then what the next
    // instance's does: shut JUCE down (the MessageManager deleted) and bring it up again.
    juce::shutdownJuce_GUI();
    EXPECT_FALSE (updateThread().isThreadRunning()) << "the check outlived the MessageManager";

    juce::initialiseJuce_GUI();
    server.releaseReply();

    // A check that had not been stopped posts its result now, into the new MessageManager.
    EXPECT_TRUE (pumpMessagesUntil ([] { return ! updateThread().isThreadRunning(); }, 10000));
    pumpMessages (50);
    EXPECT_EQ (listener.numCalls, 0);
    EXPECT_TRUE (findUpdateDialogs().empty());

    // The module stays loaded: a check in JUCE's second life works as the first would have.
    server.setBehaviour (LocalHttpServer::Behaviour::reply);
    updateThread().startUpdateCheck (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.numCalls > 0; }, 60000));
    EXPECT_EQ (listener.numCalls, 1);
    EXPECT_EQ (listener.numDialogsWhenTold, 1u);
    expectStatus (listener.statusWhenTold, english, Result::newVersion);
    closeUpdateDialogs();

    // And JUCE's second shutdown stops a check of the second life as the first did.
    server.holdReply();
    server.setBehaviour (LocalHttpServer::Behaviour::hold);
    updateThread().startUpdateCheck (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getNumConnections() > 2; }, 10000));
    juce::shutdownJuce_GUI();
    EXPECT_FALSE (updateThread().isThreadRunning()) << "the second check outlived the MessageManager";
    juce::initialiseJuce_GUI();
}

INSTANTIATE_TEST_SUITE_P (ReplyArriving, UpdateCheckAtJuceShutdown,
                          ::testing::Values (ShutdownCase { "AfterJuceIsBack", false },
                                             ShutdownCase { "DuringTheShutdown", true }),
                          [] (const auto& row) { return std::string (row.param.name); });
} // namespace
