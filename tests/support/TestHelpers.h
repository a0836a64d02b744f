#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/resource.h>

namespace testing_support
{
/** Makes a new, empty folder with a name no other test process can pick at the same time. */
juce::File makeUniqueTemporaryFolder (const juce::String& prefix);

/** Points HOME at a new temporary folder, removed when the program ends, so tests
    never read or write the user's own settings. Call before JUCE starts. */
void useTemporaryHome();

/** Runs the message loop for the given time. */
void pumpMessages (int milliseconds);

/** Runs the message loop until the condition holds or the time-out passes; returns the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

/** Every name in the folder, hidden ones included, sorted. */
juce::StringArray listFolder (const juce::File& folder);

/** Settings of environment variables for a child process; nothing unsets the variable. */
using EnvironmentSettings = std::vector<std::pair<std::string, std::optional<std::string>>>;

/** Runs the current test again in a new process of this program, with this process's
    environment changed by the settings, and waits for it; returns its exit status (0 when the
    test passed), or -1 when it could not be run. Its output goes to this process's. For what
    a process reads only once, such as the locale environment. */
int runCurrentTestInChildProcess (const EnvironmentSettings& settings);

/** Lowers the whole process's file-size limit (RLIMIT_FSIZE, no privilege needed) for its
    life, so that a write stops part way as on a full disk. SIGXFSZ is ignored meanwhile:
    otherwise a write past the limit ends the process instead of failing with EFBIG. Both
    are restored when it goes. Keep its life short: every file the process writes meets it. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t maxBytes);
    ~ScopedFileSizeLimit();

    /** False when the limit could not be set. */
    bool isActive() const noexcept { return active; }

private:
    struct rlimit savedLimit {};
    struct sigaction savedAction {};
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileSizeLimit)
};
} // namespace testing_support
