#include "GlobalConfig.h"

#include "TextDecoding.h"
#include "UntrustedXml.h"
#include "platform/SmallFile.h"

#include <juce_events/juce_events.h>

#include <filesystem>
#include <system_error>

bool autoUpdateCheckEnabled = true;

namespace
{
const char* const rootTagName = "NorlixLinvero";
const char* const autoUpdateTagName = "AutoUpdateCheck";
const char* const enabledAttributeName = "enabled";

juce::String lastSaveError;

enum class SettingsFileState
{
    missing,
    unusable,
    tooLarge,
    read
};

std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toRawUTF8());
}

SettingsFileState readSettingsFile (const juce::File& settingsFile, juce::MemoryBlock& bytes)
{
    switch (platform::readSmallFile (settingsFile, maxGlobalConfigFileSize, bytes))
    {
        case platform::SmallFileRead::read:     return SettingsFileState::read;
        case platform::SmallFileRead::missing:  return SettingsFileState::missing;
        case platform::SmallFileRead::tooLarge: return SettingsFileState::tooLarge;
        case platform::SmallFileRead::notRead:  break;
    }

    return SettingsFileState::unusable;
}

juce::File resolveLinks (const juce::File& file)
{
    namespace fs = std::filesystem;

    std::error_code error;
    const auto path = toPath (file);

    if (! fs::is_symlink (fs::symlink_status (path, error)))
        return file;

    const auto target = fs::canonical (path, error);
    return error ? juce::File() : juce::File (juce::String::fromUTF8 (target.u8string().c_str()));
}

juce::Result replaceFileWithText (const juce::File& file, const juce::String& text)
{
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (out.openedOk())
        {
            out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            out.flush();
        }

        if (out.getStatus().failed())
            return juce::Result::fail ("Cannot write " + temporary.getFile().getFullPathName() + ": "
                                       + out.getStatus().getErrorMessage());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Cannot replace " + file.getFullPathName() + " with the new text");

    return juce::Result::ok();
}

GlobalConfigDocument refusedDocument (const juce::String& reason)
{
    GlobalConfigDocument document;
    document.refused = true;
    document.whyRefused = reason;
    return document;
}

juce::Result leftAlone (const juce::File& file, const juce::String& reason)
{
    return juce::Result::fail ("Settings file " + file.getFullPathName() + " left alone: " + reason);
}

juce::Result writeSettingsFile (const juce::File& settingsFile)
{
    if (settingsFile == juce::File())
        return juce::Result::fail ("No settings file location");

    juce::MemoryBlock bytes;
    const auto state = readSettingsFile (settingsFile, bytes);

    if (state == SettingsFileState::unusable)
        return leftAlone (settingsFile, "it is not a regular file that can be read");

    if (state == SettingsFileState::tooLarge)
        return leftAlone (settingsFile, "it is larger than " + juce::String (maxGlobalConfigFileSize) + " bytes");

    // A missing file, or one that holds no document, gets a fresh document.
    GlobalConfigDocument document;

    if (state == SettingsFileState::read)
        document = parseGlobalConfigDocument (bytes.getData(), bytes.getSize());

    if (document.refused)
        return leftAlone (settingsFile, document.whyRefused);

    const auto text = createGlobalConfigText (std::move (document.root), autoUpdateCheckEnabled);

    if (text.isEmpty())
        return leftAlone (settingsFile, "its new text would be larger than "
                                            + juce::String (maxGlobalConfigFileSize) + " bytes");

    const auto target = resolveLinks (settingsFile);

    if (target == juce::File())
        return leftAlone (settingsFile, "its link cannot be followed");

    if (state == SettingsFileState::missing)
    {
        const auto folder = target.getParentDirectory();
        const auto created = folder.createDirectory();

        if (created.failed())
            return juce::Result::fail ("Cannot create the folder " + folder.getFullPathName() + ": "
                                       + created.getErrorMessage());
    }

    // Written to a temporary file beside the target, which then replaces it: a failed write
    // leaves the previous file as it was.
    return replaceFileWithText (target, text);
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

GlobalConfigDocument parseGlobalConfigDocument (const void* data, size_t numBytes)
{
    GlobalConfigDocument document;

    if (numBytes > maxGlobalConfigFileSize)
        return refusedDocument ("it is larger than " + juce::String (maxGlobalConfigFileSize) + " bytes");

    // As juce::XmlDocument reading a file: two bytes or fewer hold no document.
    if (numBytes <= 2)
        return document;

    // A document type declaration that declares nothing is dropped; the writer writes none.
    const auto text = removeEmptyDocumentType (decodeText (data, numBytes));

    // Markup the guard refuses may still be a document that JUCE's reader reads: such a file
    // is refused, never replaced.
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return refusedDocument ("it holds a document type declaration that is not read");

    bool unsafeMarkup = false;

    if (measureXmlNesting (text, maxGlobalConfigNesting, unsafeMarkup) > maxGlobalConfigNesting)
        return refusedDocument (unsafeMarkup ? "it holds markup that could be misread (a malformed tag, value or reference)"
                                             : "it is nested deeper than " + juce::String (maxGlobalConfigNesting) + " levels");

    document.root = parseUntrustedXml (text, maxGlobalConfigNesting);
    return document;
}

std::optional<bool> readAutoUpdateCheck (const juce::XmlElement& root)
{
    if (auto* element = findAutoUpdateElement (root))
        return element->getBoolAttribute (enabledAttributeName, false);

    return std::nullopt;
}

juce::String createGlobalConfigText (std::unique_ptr<juce::XmlElement> root, bool enabled)
{
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (rootTagName);

    auto* element = findAutoUpdateElement (*root);

    if (element == nullptr)
        element = root->createNewChildElement (autoUpdateTagName);

    element->setAttribute (enabledAttributeName, enabled ? 1 : 0);

    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    auto text = root->toString (format);

    // Indentation and escaping can make a kept tree grow past what the reader takes; such a
    // text would lose the setting for good.
    if (text.getNumBytesAsUTF8() > maxGlobalConfigFileSize)
        return {};

    return text;
}

void loadGlobalConfig (const juce::File& settingsFile)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    juce::MemoryBlock bytes;

    if (readSettingsFile (settingsFile, bytes) != SettingsFileState::read)
        return;

    const auto document = parseGlobalConfigDocument (bytes.getData(), bytes.getSize());

    if (document.root != nullptr)
        if (const auto enabled = readAutoUpdateCheck (*document.root))
            autoUpdateCheckEnabled = *enabled;
}

juce::Result saveGlobalConfig (const juce::File& settingsFile)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto result = writeSettingsFile (settingsFile);
    lastSaveError = result.getErrorMessage();
    return result;
}

juce::String getGlobalConfigError()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    return lastSaveError;
}
