#include "LocalHttpServer.h"
#include "UpdateTestSupport.h"

#include "core/InterfaceTexts.h"
#include "update/UpdateThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using namespace update_test_support;

namespace
{
struct ChainCase
{
    const char* name;
    int numRedirects;     // each hop but the last answers with a redirect to the next one
    int replyDelayMs;     // every hop waits this long before it answers
    int fetchTimeoutMs;   // the bound of the whole fetch
    Result result;
    int numHopsConnected; // -1: as far as the deadline lets the fetch get
};

void PrintTo (const ChainCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int noDelay = 0;
constexpr int hostTimeout = UpdateThread::defaultFetchLimits.fetchTimeoutMs;

const ChainCase chainCases[] = {
    // name, redirects, reply delay, fetch time-out, result, hops connected
    { "FiveRedirects", UpdateThread::maxRedirects, noDelay, hostTimeout, Result::newVersion, UpdateThread::maxRedirects + 1 },
    { "SixRedirects", UpdateThread::maxRedirects + 1, noDelay, hostTimeout, Result::error, UpdateThread::maxRedirects + 1 },
    { "SlowHopsWithinTheDeadline", 2, 1000, 20000, Result::newVersion, 3 },
    // Each hop answers well within the time-out; together they do not.
    { "SlowHopsPastTheDeadline", 2, 1000, 2000, Result::error, -1 },
};

/** A chain of https addresses, https://hop<k>.test/..., each served by a local plain-HTTP server:
    every hop redirects to the next one, and the last one serves a list with a newer version. */
class RedirectChain : public UpdateCheckTest,
                      public ::testing::WithParamInterface<ChainCase>
{
protected:
    void SetUp() override
    {
        UpdateCheckTest::SetUp();
        loadInterfaceTexts ("en-US");

        const auto& c = GetParam();

        for (int k = 0; k <= c.numRedirects; ++k)
        {
            hops.push_back (std::make_unique<LocalHttpServer>());
            ASSERT_TRUE (hops.back()->start());
            hops.back()->setReplyDelay (c.replyDelayMs);

            if (k < c.numRedirects)
            {
                hops.back()->setReply (302, {});
                hops.back()->setExtraHeader ("Location: " + hopAddress (k + 1));
            }
            else
            {
                hops.back()->setReply (200, versionList ("<versions>" + entry ("1.7.0", "https://a/") + "</versions>"));
            }
        }

        // The check only follows redirects to https, which the local servers do not speak:
        // it connects to each hop's server in its place.
        std::vector<std::pair<juce::String, juce::String>> routes;

        for (int k = 0; k <= c.numRedirects; ++k)
            routes.emplace_back ("https://hop" + juce::String (k) + ".test/",
                                 "http://127.0.0.1:" + juce::String (hops[(size_t) k]->getPort()) + "/");

        const auto nowhere = "http://127.0.0.1:" + juce::String (LocalHttpServer::findClosedPort()) + "/";

        updateThread().setConnectionAddressesForTesting ([routes, nowhere] (const juce::String& address)
        {
            for (const auto& route : routes)
                if (address.startsWith (route.first))
                    return route.second + address.substring (route.first.length());

            return nowhere;
        });

        updateThread().setVersionListAddressForTesting (juce::URL (hopAddress (0)));

        auto limits = UpdateThread::defaultFetchLimits;
        limits.fetchTimeoutMs = c.fetchTimeoutMs;
        updateThread().setFetchLimitsForTesting (limits);
    }

    static juce::String hopAddress (int k)
    {
        return "https://hop" + juce::String (k) + ".test/Software_Versions/software-versions.xml";
    }

    std::vector<std::unique_ptr<LocalHttpServer>> hops;
};

TEST_P (RedirectChain, FollowsAtMostFiveRedirectsWithinOneDeadline)
{
    const auto& c = GetParam();

    ASSERT_TRUE (runCheck()) << "the check did not end";
    ASSERT_TRUE (waitForCheckToEnd());

    EXPECT_EQ (listener.numCalls, 1);
    expectStatus (listener.statusWhenTold, english, c.result);
    EXPECT_EQ (server.getNumConnections(), 0);

    for (int k = 0; k <= c.numRedirects; ++k)
    {
        if (c.numHopsConnected >= 0 || k == 0)
        {
            EXPECT_EQ (hops[(size_t) k]->getNumConnections(), k < c.numHopsConnected || k == 0 ? 1 : 0) << "hop " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table, RedirectChain, ::testing::ValuesIn (chainCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
