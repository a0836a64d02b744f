#include "TestHelpers.h"

#include <cstdlib>
#include <filesystem>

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
    static const struct TemporaryHome
    {
        TemporaryHome() : folder (makeUniqueTemporaryFolder ("linvero-test-home-"))
        {
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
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
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (5);
    }

    return true;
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

    if (::getrlimit (RLIMIT_FSIZE, &savedLimit) != 0 || ::sigaction (SIGXFSZ, &ignore, &savedAction) != 0)
        return;

    auto lowered = savedLimit;
    lowered.rlim_cur = maxBytes;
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
