/*
 * Helpers that keep tests apart from the machine and from each other: fresh temporary folders and
 * HOME, message-loop pumping with a time-out, a child process that reruns one test under a changed
 * environment, and a scoped file-size limit.
 */
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h> // environ

namespace testing_support
{
juce::File makeUniqueTemporaryFolder (const juce::String& prefix)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (prefix + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

void useTemporaryHome()
{
    // A function-local static: the first call sets HOME, later calls reuse it, and its destructor
    // deletes the folder when the program exits.
    static const struct TemporaryHome
    {
        TemporaryHome() : folder (makeUniqueTemporaryFolder ("linvero-test-home-"))
        {
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            // Unsetting XDG_CONFIG_HOME makes lookups that honour it fall back to a folder under
            // the new HOME.
            unsetenv ("XDG_CONFIG_HOME");
        }

        ~TemporaryHome() { folder.deleteRecursively(); }

        juce::File folder;
    } home;
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    // The condition is checked before each 5 ms pump, so one that already holds returns true
    // without pumping at all.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (5);
    }

    return true;
}

int runCurrentTestInChildProcess (const EnvironmentSettings& settings)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();

    if (test == nullptr)
        return -1;

    std::vector<std::string> variables;

    // Copies every variable of this process except those named in settings; a setting with no
    // value is therefore left out, which unsets it.
    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable (*entry);
        const auto name = variable.substr (0, variable.find ('='));
        const auto changed = std::any_of (settings.begin(), settings.end(), [&] (const auto& s) { return s.first == name; });

        if (! changed)
            variables.push_back (variable);
    }

    for (const auto& setting : settings)
        if (setting.second.has_value())
            variables.push_back (setting.first + "=" + *setting.second);

    // /proc/self/exe reruns this very program, and the filter limits the child to this one test.
    std::string program ("/proc/self/exe");
    std::string filter = std::string ("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    char* arguments[] = { program.data(), filter.data(), nullptr };
    std::vector<char*> environment;

    for (auto& variable : variables)
        environment.push_back (variable.data());

    environment.push_back (nullptr);

    pid_t child = 0;

    if (::posix_spawn (&child, program.c_str(), nullptr, nullptr, arguments, environment.data()) != 0)
        return -1;

    int status = 0;

    // waitpid is retried when a signal interrupts it, so an EINTR does not lose the child's
    // status.
    while (::waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;

    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

juce::StringArray listFolder (const juce::File& folder)
{
    juce::StringArray names;
    std::error_code error;

    for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString(), error))
        names.add (juce::String::fromUTF8 (entry.path().filename().u8string().c_str()));

    names.sort (false);
    return names;
}

ScopedFileSizeLimit::ScopedFileSizeLimit (rlim_t maxBytes)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);

    // If the current limit or the old SIGXFSZ action cannot be read, nothing is changed and active
    // stays false.
    if (::getrlimit (RLIMIT_FSIZE, &savedLimit) != 0 || ::sigaction (SIGXFSZ, &ignore, &savedAction) != 0)
        return;

    auto lowered = savedLimit;
    lowered.rlim_cur = maxBytes;
    // Only the soft limit is lowered, which needs no privilege while it stays at or under the hard
    // limit.
    active = ::setrlimit (RLIMIT_FSIZE, &lowered) == 0;

    if (! active)
        ::sigaction (SIGXFSZ, &savedAction, nullptr);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    if (! active)
        return;

    ::setrlimit (RLIMIT_FSIZE, &savedLimit);
    ::sigaction (SIGXFSZ, &savedAction, nullptr);
}
} // namespace testing_support
