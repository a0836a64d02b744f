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
