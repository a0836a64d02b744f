#include "LocalHttpServer.h"
#include "UpdateTestSupport.h"

#include "core/InterfaceTexts.h"
#include "support/TestHelpers.h"
#include "update/UpdateThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

using namespace update_test_support;
using testing_support::pumpMessages;
using testing_support::pumpMessagesUntil;

namespace
{
std::string newerList()
{
    return versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions>").toStdString();
}

std::string utf16LittleEndianWithBom (const juce::String& text)
{
    std::string bytes = "\xff\xfe";

    for (auto p = text.toUTF16(); ! p.isEmpty(); ++p)
    {
        juce::CharPointer_UTF16::CharType units[2] = {};
        juce::CharPointer_UTF16 writer (units);
        writer.write (*p);

        for (auto unit : units)
            if (unit != 0)
                bytes += { (char) (unit & 0xff), (char) (unit >> 8) };
    }

    return bytes;
}

/** Nine levels of entities of ten references each: 10^9 "lol"s when expanded. */
std::string billionLaughs()
{
    std::string dtd = "<!DOCTYPE SoftwareVersions [\n  <!ENTITY lol0 \"lol\">\n";

    for (int level = 1; level <= 9; ++level)
    {
        dtd += "  <!ENTITY lol" + std::to_string (level) + " \"";

        for (int i = 0; i < 10; ++i)
            dtd += "&lol" + std::to_string (level - 1) + ";";

        dtd += "\">\n";
    }

    return "<?xml version=\"1.0\"?>\n" + dtd + "]>\n"
           "<SoftwareVersions><norlixlinvero><versions>"
           "<entry versionstring=\"1.7.0\" downloadurl=\"&lol9;\"/>"
           "</versions></norlixlinvero></SoftwareVersions>\n";
}

/** Elements nested far deeper than JUCE's recursive reader has stack for. */
std::string deepNesting()
{
    std::string text = "<SoftwareVersions><norlixlinvero><versions>" + entry ("1.7.0", "https://a/").toStdString();

    for (int i = 0; i < 300000; ++i)
        text += "<a>";

    return text;
}

/** A newer entry whose suffix holds a stray lead byte, and a reply that ends inside a sequence. */
const char illFormedUtf8[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<SoftwareVersions><norlixlinvero><versions>"
                             "<entry versionstring=\"1.7.0-\xc0" "beta\" downloadurl=\"https://a/\"/>"
                             "</versions></norlixlinvero></SoftwareVersions>\n"
                             "<!-- \xed\xa0\x80 \xff\xfe -->\xf0\x9f";

/** Version texts whose parts are huge or carry a sign; none encodes above 1.6.0. */
const auto hugeAndNegative = versionList ("<versions>"
                                          + entry ("99999999999.0.0", "https://a/")
                                          + entry ("32768.0.0", "https://b/")
                                          + entry ("65536.1.0", "https://c/")
                                          + entry ("4294967296", "https://d/")
                                          + entry ("1.5.99999999999", "https://e/")
                                          + entry ("-2.0.0", "https://f/")
                                          + entry ("1.-1.0", "https://g/")
                                          + entry ("1.6.-5", "https://h/")
                                          + entry ("+1.+5.+99", "https://i/")
                                          + "</versions>").toStdString();

struct HostileCase
{
    const char* name;
    LocalHttpServer::Behaviour behaviour;
    int httpStatus;
    std::string body;
    const char* location;    // a Location header; {other} stands for the other server's port, {https} for an
                             // HTTPS server's port (its certificate is not trusted), {file} for a local file
    juce::int64 padding;     // see LocalHttpServer::setPadding
    int pieceBytes, pauseMs; // see LocalHttpServer::setPacing
    bool abandoned;          // the check gives up before the server has sent the whole reply
    bool endsByTime;         // a time limit ends the check (shortened here); otherwise it keeps the host's 60 s
    Result result;
    const char* dialogVersion; // UTF-8; nullptr: no dialog
};

const auto reply = LocalHttpServer::Behaviour::reply;
constexpr juce::int64 hundredMegabytes = 100 * 1024 * 1024;

const HostileCase hostileCases[] = {
    // name, behaviour, status, body, Location, padding, piece bytes, pause ms, abandoned, ends by time, result, dialog version
    { "NeverAnswers", LocalHttpServer::Behaviour::hang, 200, newerList(), nullptr, 0, 0, 0, true, true, Result::error, nullptr },
    { "OneBytePerSecond", reply, 200, newerList(), nullptr, 0, 1, 1000, true, true, Result::error, nullptr },
    { "SlowEndlessBody", reply, 200, newerList(), nullptr, LocalHttpServer::endless, 512, 50, true, true, Result::error, nullptr },
    { "SlowReplyPastTheLimit", reply, 200, newerList(), nullptr, 12 * 1024, 40, 100, true, true, Result::error, nullptr },
    { "EndlessBody", reply, 200, newerList(), nullptr, LocalHttpServer::endless, 0, 0, true, false, Result::error, nullptr },
    { "HundredMegabyteBody", reply, 200, newerList(), nullptr, hundredMegabytes, 0, 0, true, false, Result::error, nullptr },
    { "UnclosedQuote", reply, 200, "<SoftwareVersions><norlixlinvero><versions><entry versionstring=\"1.7.0/></versions></norlixlinvero></SoftwareVersions>",
      nullptr, 0, 0, 0, false, false, Result::error, nullptr },
    { "BinaryGarbage", reply, 200, std::string ("\x00\x01<\xff\x00>\x7f<<>>&#0;", 14), nullptr, 0, 0, 0, false, false, Result::error, nullptr },
    { "DeepNesting", reply, 200, deepNesting(), nullptr, 0, 0, 0, false, false, Result::error, nullptr },
    { "ProcessingInstructionBeforeText", reply, 200, versionList ("<versions><?generator x?>text" + entry ("1.7.0", "https://a/") + "</versions>").toStdString(),
      nullptr, 0, 0, 0, false, false, Result::error, nullptr },
    { "BillionLaughs", reply, 200, billionLaughs(), nullptr, 0, 0, 0, false, false, Result::error, nullptr },
    { "IllFormedUtf8", reply, 200, std::string (illFormedUtf8, sizeof (illFormedUtf8) - 1), nullptr, 0, 0, 0,
      false, false, Result::newVersion, "1.7.0-\xef\xbf\xbd" "beta" },
    { "Utf16WithByteOrderMark", reply, 200, utf16LittleEndianWithBom (newerList()), nullptr, 0, 0, 0, false, false, Result::newVersion, "1.7.0" },
    { "HugeAndNegativeNumbers", reply, 200, hugeAndNegative, nullptr, 0, 0, 0, false, false, Result::noNewVersion, nullptr },
    { "RedirectToPlainHttp", reply, 302, newerList(), "Location: http://127.0.0.1:{other}/Software_Versions/software-versions.xml",
      0, 0, 0, false, false, Result::error, nullptr },
    { "RedirectToFtp", reply, 301, newerList(), "Location: ftp://127.0.0.1:{other}/software-versions.xml", 0, 0, 0, false, false, Result::error, nullptr },
    { "RedirectToFile", reply, 307, newerList(), "Location: file://{file}", 0, 0, 0, false, false, Result::error, nullptr },
    { "RedirectWithinTheServer", reply, 308, newerList(), "Location: /Software_Versions/elsewhere.xml", 0, 0, 0, false, false, Result::error, nullptr },
    // Followed to the HTTPS server, whose certificate is then refused (the tests' own server speaks plain HTTP).
    { "RedirectToHttps", reply, 301, newerList(), "Location: https://127.0.0.1:{https}/Software_Versions/software-versions.xml",
      0, 0, 0, false, false, Result::error, nullptr },
    { "ServerError", reply, 500, newerList(), nullptr, 0, 0, 0, false, false, Result::error, nullptr },
};

enum class Ending
{
    byItself,
    stopped
};

void PrintTo (const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

/** A check against a server that misbehaves. It ends by itself with the right status,
    or promptly when stopped; memory stays bounded; only a newer version opens a dialog. */
class HostileServer : public UpdateCheckTest,
                      public ::testing::WithParamInterface<std::tuple<HostileCase, Ending>>
{
protected:
    void SetUp() override
    {
        UpdateCheckTest::SetUp();
        ASSERT_TRUE (other.start());
        other.setReply (200, newerList());

        folder = testing_support::makeUniqueTemporaryFolder ("linvero-update-");
        localList = folder.getChildFile ("software-versions.xml");
        ASSERT_TRUE (localList.replaceWithText (newerList()));

        loadInterfaceTexts ("en-US");
    }

    void TearDown() override
    {
        UpdateCheckTest::TearDown();
        folder.deleteRecursively();
    }

    static bool redirectsToHttps (const HostileCase& c)
    {
        return c.location != nullptr && juce::String (c.location).contains ("{https}");
    }

    void serveCase (const HostileCase& c)
    {
        if (redirectsToHttps (c))
        {
            https = std::make_unique<SelfSignedHttpsServer>();

            if (! https->start (newerList()))
                GTEST_SKIP() << "openssl or python3 is not available";
        }

        server.setBehaviour (c.behaviour);
        server.setReplyBytes (c.httpStatus, c.body);
        server.setPadding (c.padding);
        server.setPacing (c.pieceBytes, c.pauseMs);

        if (c.location != nullptr)
            server.setExtraHeader (juce::String (c.location)
                                       .replace ("{other}", juce::String (other.getPort()))
                                       .replace ("{https}", juce::String (https != nullptr ? https->getPort() : 0))
                                       .replace ("{file}", localList.getFullPathName()));
    }

    void expectNoDialogUnlessNewer (const HostileCase& c)
    {
        const auto dialogs = findUpdateDialogs();

        if (c.dialogVersion == nullptr || listener.numCalls == 0)
        {
            EXPECT_TRUE (dialogs.empty());
            return;
        }

        ASSERT_EQ (dialogs.size(), 1u);
        auto* content = getUpdateComponent (*dialogs.front());
        ASSERT_NE (content, nullptr);
        auto* link = dynamic_cast<juce::HyperlinkButton*> (content->getChildComponent (1));
        ASSERT_NE (link, nullptr);
        EXPECT_EQ (link->getButtonText(), "Norlix Linvero - version " + juce::String::fromUTF8 (c.dialogVersion));
    }

    /** What a client that stops reading after a megabyte can have been sent, socket buffers included. */
    static constexpr juce::int64 boundedBytes = 32 * 1024 * 1024;

    LocalHttpServer other;
    std::unique_ptr<SelfSignedHttpsServer> https;
    juce::File folder, localList;
};

TEST_P (HostileServer, EndsWithTheRightStatusAndBoundedMemory)
{
    const auto& c = std::get<0> (GetParam());
    serveCase (c);

    if (IsSkipped())
        return;

    if (std::get<1> (GetParam()) == Ending::byItself)
    {
        // Shorter time limits than a host's keep the slow cases quick; the size limit stays the real one.
        auto limits = UpdateThread::defaultFetchLimits;
        limits.connectionTimeoutMs = 1000;

        if (c.endsByTime)
            limits.fetchTimeoutMs = 3000;

        updateThread().setFetchLimitsForTesting (limits);

        ASSERT_TRUE (runCheck()) << "the check did not end";
        ASSERT_TRUE (waitForCheckToEnd());

        EXPECT_EQ (listener.numCalls, 1);
        expectStatus (listener.statusWhenTold, english, c.result);

        if (redirectsToHttps (c))
        {
            const auto report = https->finish();
            EXPECT_TRUE (report.startsWith ("handshake failed")) << "followed, and the certificate checked: " << report;
        }
    }
    else
    {
        const auto statusBefore = updateThread().getStatusText();
        updateThread().startUpdateCheck (true);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return server.getNumConnections() > 0; }, 10000));

        const auto started = juce::Time::getMillisecondCounterHiRes();
        updateThread().stopUpdateCheck();
        const auto stopMilliseconds = juce::Time::getMillisecondCounterHiRes() - started;
        RecordProperty ("stopMilliseconds", juce::String (stopMilliseconds, 1).toStdString());

        EXPECT_FALSE (updateThread().isThreadRunning());
        // A hang guard far above the usual few milliseconds and far below the time-outs of 10 and 60 s.
        EXPECT_LT (stopMilliseconds, 5000.0);

        // A check may have finished before the stop; then it told its true result.
        pumpMessages (50);

        if (listener.numCalls == 0)
        {
            EXPECT_EQ (updateThread().getStatusText(), statusBefore);
        }
        else
        {
            expectStatus (listener.statusWhenTold, english, c.result);
        }
    }

    expectNoDialogUnlessNewer (c);
    EXPECT_EQ (server.getNumConnections(), 1) << "no second request, no redirect followed back to it";
    EXPECT_EQ (other.getNumConnections(), 0) << "no redirect followed off https";
    EXPECT_LT (server.getNumBytesSent(), boundedBytes);

    if (c.abandoned)
    {
        EXPECT_EQ (server.getNumWholeReplies(), 0);
    }
}

std::string hostileCaseName (const ::testing::TestParamInfo<HostileServer::ParamType>& info)
{
    return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) == Ending::byItself ? "_EndsByItself" : "_Stopped");
}

INSTANTIATE_TEST_SUITE_P (Table, HostileServer,
                          ::testing::Combine (::testing::ValuesIn (hostileCases), ::testing::Values (Ending::byItself, Ending::stopped)),
                          hostileCaseName);
} // namespace
