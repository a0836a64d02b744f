#include "GlobalConfig.h"

#include "TextDecoding.h"
#include "UntrustedXml.h"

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
    read
};

std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toRawUTF8());
}

// The type is asked of the file system first, since opening a FIFO for reading blocks.
SettingsFileState readSettingsFile (const juce::File& settingsFile, juce::MemoryBlock& bytes)
{
    namespace fs = std::filesystem;

    const auto path = toPath (settingsFile);
    std::error_code error;
    const auto type = fs::status (path, error).type();

    if (type == fs::file_type::not_found)
        return fs::symlink_status (path, error).type() == fs::file_type::not_found ? SettingsFileState::missing
                                                                                    : SettingsFileState::unusable;

    if (type != fs::file_type::regular)
        return SettingsFileState::unusable;

    juce::FileInputStream stream (settingsFile);

    if (stream.failedToOpen())
        return SettingsFileState::unusable;

    // One byte past the limit is enough to refuse the file, however far it has grown meanwhile.
    bytes.setSize (maxGlobalConfigFileSize + 1);
    size_t numRead = 0;

    while (numRead < bytes.getSize())
    {
        const auto n = stream.read (static_cast<char*> (bytes.getData()) + numRead, (int) (bytes.getSize() - numRead));

        if (n <= 0)
            break;

        numRead += (size_t) n;
    }

    if (stream.getStatus().failed())
        return SettingsFileState::unusable;

    bytes.setSize (numRead);
    return SettingsFileState::read;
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

    // A missing file, or one that is read but does not parse, gets a fresh document.
    GlobalConfigDocument document;

    if (state == SettingsFileState::read)
        document = parseGlobalConfigDocument (bytes.getData(), bytes.getSize());

    if (document.refused)
        return leftAlone (settingsFile, "it is larger or nested deeper than the limits");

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
    {
        document.refused = true;
        return document;
    }

    // As juce::XmlDocument reading a file: two bytes or fewer hold no document.
    if (numBytes <= 2)
        return document;

    const auto text = decodeText (data, numBytes);

    // Only a file that nests too deep is refused; one with markup the reader could misread does not parse.
    bool unsafeMarkup = false;

    if (measureXmlNesting (text, maxGlobalConfigNesting, unsafeMarkup) > maxGlobalConfigNesting && ! unsafeMarkup)
    {
        document.refused = true;
        return document;
    }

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
