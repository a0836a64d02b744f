#include "TestHelpers.h"

#include <cstdlib>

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
} // namespace testing_support
