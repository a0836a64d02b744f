// Systems other than Windows: the user's language from the locale environment.
// Included by Platform.cpp.
//
// JUCE asks the C library here, switching the whole process to the environment's
// locale with setlocale(): a host thread formatting a number meanwhile may write a
// decimal comma, and setlocale() is not safe against concurrent calls.

#include "platform/LocaleLanguage.h"

#include <cstdlib>

namespace platform
{
namespace
{
const LocaleLanguage& getProcessLocaleLanguage()
{
    static const auto language = LocaleLanguage::fromEnvironment (std::getenv ("LC_ALL"),
                                                                  std::getenv ("LC_MESSAGES"),
                                                                  std::getenv ("LANG"));
    return language;
}
} // namespace

juce::String getDisplayLanguage()
{
    return getProcessLocaleLanguage().getDisplayLanguage();
}

juce::String getUserLanguage()
{
    return getProcessLocaleLanguage().getUserLanguage();
}
} // namespace platform
