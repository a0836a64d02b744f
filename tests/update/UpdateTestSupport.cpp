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

    testing_support::pumpMessagesUntil ([] { return findUpdateDialogs().empty(); }, 5000);
}

void RecordingListener::updateCheckFinished()
{
    ++numCalls;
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

    return {};
}
} // namespace

void expectStatus (const juce::String& status, const Language& language, Result result)
{
    const auto text = status.toStdString();
    const auto prefix = expectedResultLine (language, result) + "\n" + language.lastCheck;

    ASSERT_EQ (text.substr (0, prefix.size()), prefix) << "status: " << text;

    const auto timeStamp = text.substr (prefix.size());
    EXPECT_TRUE (std::regex_match (timeStamp, std::regex (R"(\S+ \d\d \d{4} / \d\d:\d\d:\d\d)")))
        << "time stamp: " << timeStamp;

    const auto today = juce::Time::getCurrentTime().formatted ("%b %d %Y").toStdString();
    const auto yesterday = (juce::Time::getCurrentTime() - juce::RelativeTime::days (1)).formatted ("%b %d %Y").toStdString();
    const auto date = timeStamp.substr (0, today.size());
    EXPECT_TRUE (date == today || date == yesterday) << "time stamp: " << timeStamp;
}

juce::String versionList (const juce::String& productContent, const juce::String& productName)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SoftwareVersions>\n"
           "  <othersoftware><versions><entry versionstring=\"9.0.0\" downloadurl=\"https://other.example/\"/></versions></othersoftware>\n"
           "  <" + productName + ">" + productContent + "</" + productName + ">\n"
           "</SoftwareVersions>\n";
}

juce::String entry (const juce::String& version, const juce::String& url)
{
    return "<entry versionstring=\"" + version + "\" downloadurl=\"" + url + "\"/>";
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
}

bool UpdateCheckTest::runCheck()
{
    const auto callsBefore = listener.numCalls;
    updateThread().startUpdateCheck (true);
    return testing_support::pumpMessagesUntil ([&] { return listener.numCalls > callsBefore; }, 60000);
}

bool UpdateCheckTest::waitForCheckToEnd()
{
    return testing_support::pumpMessagesUntil ([] { return ! updateThread().isThreadRunning(); }, 60000)
           && (testing_support::pumpMessages (50), true);
}
} // namespace update_test_support
