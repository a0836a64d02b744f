/*
 * Runs the process-wide update checker end to end against a local HTTP server, checking the status
 * text, listener call and dialog each reply leaves behind, and then tests its standalone helpers
 * table by table: the default address, redirect target resolution, version-list parsing and the
 * running version. UpdateCheckTest supplies the server, the recording listener and the runCheck
 * and waitForCheckToEnd helpers. The tests point the single UpdateThread at that server through
 * setVersionListAddressForTesting. Because there is one UpdateThread per process, the tests share
 * its state: the listener slot, the status text and the flag that limits the automatic check to
 * one per process.
 */
#include "LocalHttpServer.h"
#include "UpdateTestSupport.h"

#include "core/InterfaceTexts.h"
#include "support/TestHelpers.h"
#include "core/GlobalConfig.h"
#include "update/DelayedUpdateChecker.h"
#include "update/NotifyListenerMessage.h"
#include "update/UpdateThread.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace update_test_support;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

namespace
{
//==============================================================================
struct CheckCase
{
    // Used by PrintTo and as the first half of the generated test name.
    const char* name;
    // How the local server answers: reply normally, cut the reply short, close the connection at
    // once, or hold or hang without answering.
    LocalHttpServer::Behaviour behaviour;
    // When true, the checker is pointed at a closed local port instead of the server, so the fetch
    // fails before any HTTP reply.
    bool unreachable;
    int httpStatus;
    juce::String body;
    // Compared through expectStatus with the status text in the row's language, not with a fixed
    // string.
    Result result;
    const char* dialogVersion; // nullptr: no dialog
    // Expected link URL; an empty string (not nullptr) when the entry has no downloadurl
    // attribute.
    const char* dialogUrl;
};

// Short alias so the table rows stay readable; most rows use the normal reply.
const auto ok = LocalHttpServer::Behaviour::reply;

// The rows pin down these rules. Only a version greater than the running 1.6.0 opens a dialog. The
// highest entry wins, and the first of two equal entries is kept. Entries of any element name
// count. Element names match regardless of case, but attribute names must match exactly. Only the
// first versions element is read. Four-part versions count as nothing newer. ReplyTooLarge pads
// past maxReplyBytes after valid XML, so only the size limit can reject it. Every transport,
// status or parse failure gives error with no dialog.
const CheckCase checkCases[] = {
    { "NewerVersion", ok, false, 200, versionList ("<versions>" + entry ("1.7.0", "https://www.norlix.com/download") + "</versions>"),
      Result::newVersion, "1.7.0", "https://www.norlix.com/download" },
    { "SameVersion", ok, false, 200, versionList ("<versions>" + entry ("1.6.0", "https://a/") + entry ("1.6", "https://b/") + "</versions>"),
      Result::noNewVersion, nullptr, nullptr },
    { "OlderVersion", ok, false, 200, versionList ("<versions>" + entry ("1.5.9", "https://a/") + "</versions>"),
      Result::noNewVersion, nullptr, nullptr },
    { "FourPartVersion", ok, false, 200, versionList ("<versions>" + entry ("1.6.0.1", "https://a/") + entry ("1.x.1", "https://b/") + "</versions>"),
      Result::noNewVersion, nullptr, nullptr },
    { "HigherFirst", ok, false, 200, versionList ("<versions>" + entry ("1.7.0", "https://a/") + entry ("1.6.5", "https://b/") + "</versions>"),
      Result::newVersion, "1.7.0", "https://a/" },
    { "HigherLast", ok, false, 200, versionList ("<versions>" + entry ("1.6.5", "https://a/") + entry ("2", "https://b/") + entry ("1.7.0", "https://c/") + "</versions>"),
      Result::newVersion, "2", "https://b/" },
    { "TwoEqualEntries", ok, false, 200, versionList ("<versions>" + entry ("1.7.0", "https://first/") + entry ("1.7.0", "https://second/") + "</versions>"),
      Result::newVersion, "1.7.0", "https://first/" },
    { "BetaSuffix", ok, false, 200, versionList ("<versions>" + entry ("1.7.0-beta2", "https://beta/") + "</versions>"),
      Result::newVersion, "1.7.0-beta2", "https://beta/" },
    { "MissingDownloadUrl", ok, false, 200, versionList ("<versions><entry versionstring=\"1.7.0\"/></versions>"),
      Result::newVersion, "1.7.0", "" },
    { "EntriesOfAnyName", ok, false, 200, versionList ("<versions>text<a versionstring=\"1.6.1\"/><b versionstring=\"1.6.2\" downloadurl=\"https://b/\"/></versions>"),
      Result::newVersion, "1.6.2", "https://b/" },
    { "ProductInCapitals", ok, false, 200, versionList ("<VERSIONS>" + entry ("1.7.0", "https://caps/") + "</VERSIONS>", "NorlixLinvero"),
      Result::newVersion, "1.7.0", "https://caps/" },
    { "AttributeInCapitals", ok, false, 200, versionList ("<versions><entry VersionString=\"1.7.0\" downloadurl=\"https://a/\"/></versions>"),
      Result::noNewVersion, nullptr, nullptr },
    { "SecondVersionsElementIgnored", ok, false, 200, versionList ("<versions>" + entry ("1.5.0", "https://a/") + "</versions><versions>" + entry ("1.7.0", "https://b/") + "</versions>"),
      Result::noNewVersion, nullptr, nullptr },
    { "NoVersionsElement", ok, false, 200, versionList (entry ("1.7.0", "https://a/")),
      Result::noNewVersion, nullptr, nullptr },
    { "NoProductElement", ok, false, 200, versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions>", "norlixlinveroplus"),
      Result::noNewVersion, nullptr, nullptr },
    { "EmptyReply", ok, false, 200, "",
      Result::error, nullptr, nullptr },
    { "NotXml", ok, false, 200, "this is not XML <versions>",
      Result::error, nullptr, nullptr },
    { "TruncatedXml", ok, false, 200, versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions>").upToFirstOccurrenceOf ("1.7", true, false),
      Result::error, nullptr, nullptr },
    { "ReplyCutShort", LocalHttpServer::Behaviour::cutShort, false, 200, versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions>"),
      Result::error, nullptr, nullptr },
    { "ReplyTooLarge", ok, false, 200, versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions><!--" + juce::String::repeatedString ("x", UpdateThread::defaultFetchLimits.maxReplyBytes) + "-->"),
      Result::error, nullptr, nullptr },
    { "HttpErrorStatus", ok, false, 404, versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions>"),
      Result::error, nullptr, nullptr },
    { "NoReply", LocalHttpServer::Behaviour::closeAtOnce, false, 200, "",
      Result::error, nullptr, nullptr },
    { "Unreachable", ok, true, 200, "",
      Result::error, nullptr, nullptr },
};

// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo (const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each check case runs once per language, so every row yields two tests.
class WholeCheck : public UpdateCheckTest,
                   public ::testing::WithParamInterface<std::tuple<CheckCase, Language>>
{
};

TEST_P (WholeCheck, LeavesStatusAndOpensDialogForNewerVersion)
{
    const auto& c = std::get<0> (GetParam());
    const auto& language = std::get<1> (GetParam());

    // Loaded before the check so the status text the thread produces is in this row's language.
    loadInterfaceTexts (language.displayLanguage);

    server.setBehaviour (c.behaviour);
    server.setReply (c.httpStatus, c.body);

    // findClosedPort gives a port with nothing listening, so the connection is refused. The path
    // stays the same so that only reachability differs.
    if (c.unreachable)
        updateThread().setVersionListAddressForTesting (juce::URL ("http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()) + "/Software_Versions/software-versions.xml"));

    // Both helpers must succeed before the listener's recorded values are read, otherwise the
    // expectations below would inspect an unfinished check.
    ASSERT_TRUE (runCheck());
    ASSERT_TRUE (waitForCheckToEnd());

    // Every outcome, error included, notifies the listener exactly once.
    EXPECT_EQ (listener.numCalls, 1);
    expectStatus (listener.statusWhenTold, language, c.result);
    // The thread's status text afterwards still equals what it held when the listener was told, so
    // nothing rewrites it after the notification.
    EXPECT_EQ (updateThread().getStatusText(), listener.statusWhenTold);

    const auto dialogs = findUpdateDialogs();

    // For rows without a dialog, none may exist now or at the moment the listener was called.
    if (c.dialogVersion == nullptr)
    {
        EXPECT_TRUE (dialogs.empty());
        EXPECT_EQ (listener.numDialogsWhenTold, 0u);
        return;
    }

    ASSERT_EQ (dialogs.size(), 1u);
    // numDialogsWhenTold is counted inside the listener call, so this checks the order of the two
    // steps, not just the final state.
    EXPECT_EQ (listener.numDialogsWhenTold, 1u) << "the dialog opens before the listener is told";

    auto* content = getUpdateComponent (*dialogs.front());
    ASSERT_NE (content, nullptr);
    // The update component's second child is expected to be the hyperlink; a different child order
    // makes the cast return nullptr and fails here.
    auto* link = dynamic_cast<juce::HyperlinkButton*> (content->getChildComponent (1));
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->getButtonText(), juce::String ("Norlix Linvero - version ") + c.dialogVersion);
    // toString (true) includes any parameters, so the whole URL from the reply must survive
    // unchanged.
    EXPECT_EQ (link->getURL().toString (true), juce::String (c.dialogUrl));
}

std::string checkCaseName (const ::testing::TestParamInfo<WholeCheck::ParamType>& info)
{
    // Picks the language suffix from the first letter of the display language, for example
    // "NewerVersion_German" for a display language starting with 'd'.
    return std::string (std::get<0> (info.param).name) + "_" + (std::get<1> (info.param).displayLanguage[0] == 'd' ? "German" : "English");
}

INSTANTIATE_TEST_SUITE_P (Table, WholeCheck,
                          ::testing::Combine (::testing::ValuesIn (checkCases), ::testing::Values (english, german)),
                          checkCaseName);

//==============================================================================
TEST (VersionListAddress, IsHttpsOnTheUpdateServerWithTheFixedPath)
{
    // Must be https with a host, followed directly by the fixed path. The exact equality below
    // leaves no room for a port, user name or query.
    const auto address = UpdateThread::getDefaultVersionListAddress();

    EXPECT_EQ (address.getScheme(), "https");
    EXPECT_TRUE (address.getDomain().isNotEmpty());
    EXPECT_TRUE (address.toString (false).endsWith ("/Software_Versions/software-versions.xml"));
    EXPECT_EQ (address.toString (false), "https://" + address.getDomain() + "/Software_Versions/software-versions.xml");
}

//==============================================================================
struct RedirectCase
{
    const char* name;
    const char* answeringAddress;
    const char* location;
    // The existing comment's empty string is the value getRedirectTarget returns for a refused
    // redirect.
    const char* target; // "": refused
};

// Only https targets come out. Relative locations resolve against the answering address: an
// absolute path keeps the host and port, a bare name replaces the last path segment, and a query
// alone keeps the path and drops the fragment. A scheme-relative location inherits https. From a
// plain http address, only an absolute https location is accepted. A target is refused if it has
// an empty host, a blank inside, non-ASCII text, or any other scheme. Surrounding blanks are
// trimmed, and the scheme's case is kept.
const RedirectCase redirectCases[] = {
    { "HttpsToHttps", "https://updates.example/Software_Versions/software-versions.xml", "https://mirror.example/list.xml", "https://mirror.example/list.xml" },
    { "HttpsSchemeInCapitals", "https://updates.example/a", "HTTPS://mirror.example/list.xml", "HTTPS://mirror.example/list.xml" },
    { "BlanksAroundTrimmed", "https://updates.example/a", "  https://mirror.example/list.xml \t", "https://mirror.example/list.xml" },
    { "PathOnTheSameServer", "https://updates.example:8443/Software_Versions/software-versions.xml?x=1", "/moved/list.xml", "https://updates.example:8443/moved/list.xml" },
    { "RelativePath", "https://updates.example/Software_Versions/software-versions.xml?x=1", "elsewhere.xml", "https://updates.example/Software_Versions/elsewhere.xml" },
    { "RelativePathOnAServerWithoutPath", "https://updates.example", "list.xml", "https://updates.example/list.xml" },
    { "QueryOnly", "https://updates.example/list.xml?x=1#top", "?x=2", "https://updates.example/list.xml?x=2" },
    { "SchemeRelativeKeepsHttps", "https://updates.example/a", "//mirror.example/list.xml", "https://mirror.example/list.xml" },
    { "HttpsToHttp", "https://updates.example/a", "http://updates.example/a", "" },
    { "HttpsToFtp", "https://updates.example/a", "ftp://updates.example/a", "" },
    { "HttpsToFile", "https://updates.example/a", "file:///etc/passwd", "" },
    { "HttpsToScript", "https://updates.example/a", "javascript:alert(1)", "" },
    { "HttpsWithoutSlashes", "https://updates.example/a", "https:mirror.example/list.xml", "" },
    { "HttpsWithoutHost", "https://updates.example/a", "https:///list.xml", "" },
    { "HttpsWithOnlyAUserName", "https://updates.example/a", "https://user@/list.xml", "" },
    { "HttpsWithOnlyAPort", "https://updates.example/a", "https://:8443/list.xml", "" },
    { "SchemeRelativeWithOnlyAUserName", "https://updates.example/a", "//user@", "" },
    { "HttpsWithAUserNameAndHost", "https://updates.example/a", "https://user@mirror.example:8443/list.xml", "https://user@mirror.example:8443/list.xml" },
    { "HttpsToAnIpv6Host", "https://updates.example/a", "https://[::1]:8443/list.xml", "https://[::1]:8443/list.xml" },
    { "HttpsWithAnEmptyIpv6Host", "https://updates.example/a", "https://[]/list.xml", "" },
    { "Empty", "https://updates.example/a", "", "" },
    { "BlankInside", "https://updates.example/a", "https://mirror.example/a b", "" },
    { "NonAscii", "https://updates.example/a", "https://mirror.example/\xc3\xa4", "" },
    { "PathOnAPlainHttpServer", "http://127.0.0.1:8080/Software_Versions/software-versions.xml", "/elsewhere.xml", "" },
    { "SchemeRelativeFromPlainHttp", "http://127.0.0.1:8080/a", "//mirror.example/list.xml", "" },
    { "PlainHttpToHttps", "http://127.0.0.1:8080/a", "https://127.0.0.1:8443/list.xml", "https://127.0.0.1:8443/list.xml" },
};

void PrintTo (const RedirectCase& c, std::ostream* os)
{
    *os << c.name;
}

class RedirectTarget : public ::testing::TestWithParam<RedirectCase>
{
};

TEST_P (RedirectTarget, LeadsOnlyToHttps)
{
    const auto& c = GetParam();
    // fromUTF8 makes the NonAscii row reach the function as a decoded character rather than as raw
    // bytes.
    EXPECT_EQ (UpdateThread::getRedirectTarget (c.answeringAddress, juce::String::fromUTF8 (c.location)), c.target);
}

INSTANTIATE_TEST_SUITE_P (Table, RedirectTarget, ::testing::ValuesIn (redirectCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
/** A version list whose entry holds elements nested to the given total depth. */
std::string nestedList (int depth)
{
    // The opening already counts four levels (root, product, versions, entry), so the loops start
    // at 4. For example, nestedList (6) adds two x elements.
    std::string text = "<SoftwareVersions><norlixlinvero><versions><entry versionstring=\"1.7.0\">";

    for (int i = 4; i < depth; ++i)
        text += "<x>";

    // All x elements are opened before any is closed, so the deepest element sits exactly at the
    // requested depth.
    for (int i = 4; i < depth; ++i)
        text += "</x>";

    return text + "</entry></versions></norlixlinvero></SoftwareVersions>";
}

struct ReplyCase
{
    const char* name;
    std::string bytes;
    bool parses;
    // Compared after fromUTF8, so non-ASCII results are checked as text.
    const char* newerVersion; // UTF-8; nullptr: nothing newer
};

// The nesting limit is inclusive: one level past it is rejected. Any doctype is rejected, even one
// that declares nothing. The IllFormedUtf8 row has a root named a and still parses, so the root's
// name is not checked. Its bad bytes are replaced instead of failing the parse, and the expected
// string gives the exact result. A leading byte order mark is accepted.
const ReplyCase replyCases[] = {
    { "VersionList", versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions>").toStdString(), true, "1.7.0" },
    { "Empty", "", false, nullptr },
    { "NestingAtTheLimit", nestedList (UpdateThread::maxVersionListNesting), true, "1.7.0" },
    { "NestingPastTheLimit", nestedList (UpdateThread::maxVersionListNesting + 1), false, nullptr },
    { "HarmlessDoctype", "<!DOCTYPE SoftwareVersions>" + nestedList (4), false, nullptr },
    { "IllFormedUtf8", "<a><norlixlinvero><versions><entry versionstring=\"1.7.0-\xff\xc3\"/></versions></norlixlinvero></a>", true, "1.7.0-\xef\xbf\xbd\xef\xbf\xbd" },
    { "Utf8ByteOrderMark", "\xef\xbb\xbf" + nestedList (4), true, "1.7.0" },
};

void PrintTo (const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseVersionList : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P (ParseVersionList, DecodesAndParsesTheReplyWithoutTrustingIt)
{
    const auto& c = GetParam();
    // The raw bytes go in as a MemoryBlock, so decoding the text is part of what parseVersionList
    // does and what this table tests.
    const auto document = UpdateThread::parseVersionList (juce::MemoryBlock (c.bytes.data(), c.bytes.size()));

    // A null document means the reply was rejected; for those rows nothing further is checked.
    ASSERT_EQ (document != nullptr, c.parses);

    if (document == nullptr)
        return;

    // Same comparison the whole check makes: entries are compared against the running version, not
    // against each other alone.
    const auto newer = UpdateThread::findNewerVersion (*document, UpdateThread::getRunningVersion());
    ASSERT_EQ (newer != nullptr, c.newerVersion != nullptr);

    if (newer != nullptr)
    {
        EXPECT_EQ (newer->version, juce::String::fromUTF8 (c.newerVersion));
    }
}

std::string replyCaseName (const ::testing::TestParamInfo<ReplyCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P (Table, ParseVersionList, ::testing::ValuesIn (replyCases), replyCaseName);

TEST (RunningVersion, IsTheEncodedPluginVersion)
{
    // 0x10600 is 1.6.0 in parseVersionNumber's encoding: major in bits 16 and up, minor in bits 8
    // to 15, release in bits 0 to 7.
    EXPECT_EQ (UpdateThread::getRunningVersion(), 0x10600);
}

TEST (UpdateThreadIdentity, IsOneNamedThreadPerProcess)
{
    // The same object is returned each time, and its thread carries a fixed name.
    EXPECT_EQ (&UpdateThread::getInstance(), &UpdateThread::getInstance());
    EXPECT_EQ (UpdateThread::getInstance().getThreadName(), "UpdateThread");
}

//==============================================================================
TEST (ListenerSlot, HoldsOneListenerThatTheNotificationCalls)
{
    RecordingListener first, second;
    auto& thread = updateThread();

    thread.setListener (&first);
    // The slot holds one listener: setting a second replaces the first instead of adding to it.
    thread.setListener (&second);
    EXPECT_EQ (thread.getListener(), &second);

    (new NotifyListenerMessage())->post();
    // The result is not asserted; a timeout shows up as a wrong count below.
    pumpMessagesUntil ([&] { return second.numCalls > 0; }, 2000);
    EXPECT_EQ (first.numCalls, 0);
    EXPECT_EQ (second.numCalls, 1);

    thread.clearListener();
    EXPECT_EQ (thread.getListener(), nullptr);

    (new NotifyListenerMessage())->post();
    pumpMessages (50);
    EXPECT_EQ (second.numCalls, 1);
}

//==============================================================================
TEST_F (UpdateCheckTest, StoppingDuringAHangingFetchEndsTheThreadCleanly)
{
    // The server accepts the connection and never answers, so the thread is still inside the fetch
    // when it is stopped.
    server.setBehaviour (LocalHttpServer::Behaviour::hang);
    const auto statusBefore = updateThread().getStatusText();

    updateThread().startUpdateCheck (true);
    // Waiting for the connection makes the stop land during the fetch rather than before the
    // request is sent.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getNumConnections() == 1; }, 10000));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    updateThread().stopUpdateCheck();
    // Records how long stopping took as a property in the test report; no upper limit is asserted.
    RecordProperty ("stopMilliseconds", juce::String (juce::Time::getMillisecondCounterHiRes() - started, 1).toStdString());

    EXPECT_FALSE (updateThread().isThreadRunning());

    // Gives any message the stopped thread might have posted time to arrive; none may, so the
    // listener, status and dialogs stay untouched.
    pumpMessages (50);
    EXPECT_EQ (listener.numCalls, 0);
    EXPECT_EQ (updateThread().getStatusText(), statusBefore);
    EXPECT_TRUE (findUpdateDialogs().empty());
}

TEST_F (UpdateCheckTest, StoppingWhenNoCheckRunsReturnsAtOnce)
{
    // Stopping with no check running must neither block nor leave state that keeps the next check
    // from starting.
    updateThread().stopUpdateCheck();
    EXPECT_FALSE (updateThread().isThreadRunning());

    // and a check can run afterwards
    server.setReply (200, versionList ("<versions/>"));
    loadInterfaceTexts ("en-US");
    ASSERT_TRUE (runCheck());
    expectStatus (listener.statusWhenTold, english, Result::noNewVersion);
}

TEST_F (UpdateCheckTest, AManualCheckAfterAStoppedOneRunsAgain)
{
    server.setBehaviour (LocalHttpServer::Behaviour::hang);
    updateThread().startUpdateCheck (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getNumConnections() == 1; }, 10000));
    updateThread().stopUpdateCheck();

    // The hanging connection keeps the server busy until it notices the client has gone,
    // so use a fresh one.
    LocalHttpServer second;
    ASSERT_TRUE (second.start());
    second.setReply (200, versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions>"));
    // The first server's hanging connection keeps it busy, so the new check goes to the fresh
    // server.
    updateThread().setVersionListAddressForTesting (second.getAddress());

    loadInterfaceTexts ("en-US");
    ASSERT_TRUE (runCheck());
    expectStatus (listener.statusWhenTold, english, Result::newVersion);
}

//==============================================================================
TEST_F (UpdateCheckTest, AnUntrustedCertificateIsRejected)
{
    SelfSignedHttpsServer https;

    // The helper server needs external tools, so the test is skipped rather than failed when they
    // are missing.
    if (! https.start (versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions>")))
        GTEST_SKIP() << "openssl or python3 is not available";

    updateThread().setVersionListAddressForTesting (https.getAddress());
    loadInterfaceTexts ("en-US");

    ASSERT_TRUE (runCheck());
    ASSERT_TRUE (waitForCheckToEnd());

    expectStatus (listener.statusWhenTold, english, Result::error);
    EXPECT_TRUE (findUpdateDialogs().empty());

    const auto report = https.finish();
    // The server side's report confirms the TLS handshake itself failed, which means the client
    // refused the certificate rather than failing for another reason.
    EXPECT_TRUE (report.startsWith ("handshake failed")) << report;
}

//==============================================================================
/** The automatic check: at most once per process, and not after a manual one. */
class OncePerProcess : public UpdateCheckTest
{
protected:
    void SetUp() override
    {
        UpdateCheckTest::SetUp();
        // Clears the once-per-process flag so each test starts as if no automatic check had run
        // yet.
        updateCheckStarted = false;
        // 1.5.0 is older than the running version, so these checks end with no new version and no
        // dialog.
        server.setReply (200, versionList ("<versions>" + entry ("1.5.0", "https://a/") + "</versions>"));
        loadInterfaceTexts ("en-US");
    }
};

TEST_F (OncePerProcess, TwoEditorsWithinTheDelayGiveOneAutomaticCheck)
{
    DelayedUpdateChecker first, second;
    first.startTimer (20);
    second.startTimer (20);
    second.startTimer (60); // arming again restarts the countdown

    // Both timers have fired once each has stopped, so both checkers have had their chance to
    // start a check.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! first.isTimerRunning() && ! second.isTimerRunning(); }, 5000));
    ASSERT_TRUE (waitForCheckToEnd());
    pumpMessages (100);

    EXPECT_TRUE (updateCheckStarted);
    EXPECT_TRUE (DelayedUpdateChecker::hasStartedCheck());
    // One connection proves the second checker's firing started no second fetch.
    EXPECT_EQ (server.getNumConnections(), 1);
    EXPECT_EQ (listener.numCalls, 1);
    expectStatus (listener.statusWhenTold, english, Result::noNewVersion);

    // A later arming fires once more but starts nothing.
    first.startTimer (10);
    // The checker still fires, but the automatic check has already run in this process, so it
    // starts nothing.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! first.isTimerRunning(); }, 5000));
    pumpMessages (100);
    EXPECT_FALSE (updateThread().isThreadRunning());
    EXPECT_EQ (server.getNumConnections(), 1);
}

TEST_F (OncePerProcess, TheButtonWhileACheckRunsDoesNothing)
{
    server.setBehaviour (LocalHttpServer::Behaviour::hang);

    updateThread().startUpdateCheck (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getNumConnections() == 1; }, 10000));

    // Both kinds of start are ignored while a check is running; the connection count stays at 1.
    updateThread().startUpdateCheck (true);
    updateThread().startUpdateCheck (false);
    pumpMessages (200);

    EXPECT_TRUE (updateThread().isThreadRunning());
    EXPECT_EQ (server.getNumConnections(), 1);
}

TEST_F (OncePerProcess, AfterAManualCheckTheAutomaticOneDoesNotStart)
{
    ASSERT_TRUE (runCheck());
    ASSERT_TRUE (waitForCheckToEnd());
    // A manual check has run, which blocks the automatic one that follows.
    ASSERT_EQ (server.getNumConnections(), 1);

    DelayedUpdateChecker checker;
    checker.startTimer (10);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! checker.isTimerRunning(); }, 5000));
    pumpMessages (100);

    EXPECT_FALSE (updateThread().isThreadRunning());
    EXPECT_EQ (server.getNumConnections(), 1);
    EXPECT_EQ (listener.numCalls, 1);
}

TEST_F (OncePerProcess, TheAutomaticCheckFollowsTheUserSetting)
{
    // Turned back on before the expectations, so later tests see the setting on unless the
    // assertion below fails first.
    autoUpdateCheckEnabled = false;
    DelayedUpdateChecker checker;
    checker.startTimer (10);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! checker.isTimerRunning(); }, 5000));
    pumpMessages (100);
    autoUpdateCheckEnabled = true;

    EXPECT_FALSE (updateCheckStarted);
    EXPECT_EQ (server.getNumConnections(), 0);

    // The button still checks.
    ASSERT_TRUE (runCheck());
    EXPECT_EQ (server.getNumConnections(), 1);
}

TEST_F (OncePerProcess, AManualCheckRunsAfterTheAutomaticOne)
{
    DelayedUpdateChecker checker;
    checker.startTimer (10);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.numCalls == 1; }, 60000));
    ASSERT_TRUE (waitForCheckToEnd());

    // Refused because the automatic check has already run. runCheck below still connects, giving
    // the second connection and the second notification.
    updateThread().startUpdateCheck (false);
    pumpMessages (100);
    EXPECT_EQ (server.getNumConnections(), 1);

    ASSERT_TRUE (runCheck());
    EXPECT_EQ (server.getNumConnections(), 2);
    EXPECT_EQ (listener.numCalls, 2);
}
} // namespace
