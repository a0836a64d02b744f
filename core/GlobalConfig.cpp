#include "GlobalConfig.h"

bool autoUpdateCheckEnabled = true;

namespace
{
const char* const rootTagName = "NorlixLinvero";
const char* const autoUpdateTagName = "AutoUpdateCheck";
const char* const enabledAttributeName = "enabled";

std::unique_ptr<juce::XmlElement> readSettingsDocument (const juce::File& settingsFile)
{
    if (! settingsFile.existsAsFile())
        return {};

    return juce::XmlDocument::parse (settingsFile);
}

// Only direct children of the root count, and the tag must match exactly (XmlElement::hasTagName
// would also accept other letter cases).
juce::XmlElement* findAutoUpdateElement (const juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName() == autoUpdateTagName)
            return child;

    return nullptr;
}
} // namespace

juce::File getGlobalConfigFile()
{
    return getGlobalConfigFile (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

juce::File getGlobalConfigFile (const juce::File& applicationDataFolder)
{
    return applicationDataFolder.getChildFile ("Norlix")
        .getChildFile ("Linvero")
        .getChildFile ("globalconfig.xml");
}

void loadGlobalConfig (const juce::File& settingsFile)
{
    auto root = readSettingsDocument (settingsFile);

    if (root == nullptr)
        return;

    if (auto* element = findAutoUpdateElement (*root))
        autoUpdateCheckEnabled = element->getBoolAttribute (enabledAttributeName, false);
}

void saveGlobalConfig (const juce::File& settingsFile)
{
    // Nothing to write without a path; a folder in the file's place is left alone.
    if (settingsFile == juce::File() || settingsFile.isDirectory())
        return;

    // A file that is missing or does not parse is replaced by a fresh document.
    auto root = readSettingsDocument (settingsFile);

    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (rootTagName);

    auto* element = findAutoUpdateElement (*root);

    if (element == nullptr)
        element = root->createNewChildElement (autoUpdateTagName);

    element->setAttribute (enabledAttributeName, autoUpdateCheckEnabled ? 1 : 0);

    settingsFile.getParentDirectory().createDirectory();

    // Written to a temporary file beside the target, which then replaces it: a failed write
    // leaves the previous file as it was.
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    root->writeTo (settingsFile, format);
}
