/*
 * Reads and writes a small per-user XML settings file holding the automatic update-check flag,
 * treating its bytes as untrusted. Bytes pass size, declaration and nesting checks before parsing,
 * and saving rereads the file the same way, so a file that loading would refuse is never
 * overwritten and the rest of an existing tree is kept. Each load or save stores its outcome in
 * one file-scope problem that the getters return on the message thread.
 */
#include "GlobalConfig.h"

#include "TextDecoding.h"
#include "UntrustedXml.h"
#include "platform/SmallFile.h"

#include <juce_events/juce_events.h>

#include <filesystem>
#include <system_error>

// Stays true until a file whose root has an AutoUpdateCheck child sets it.
bool autoUpdateCheckEnabled = true;

namespace
{
const char* const rootTagName = "NorlixLinvero";
const char* const autoUpdateTagName = "AutoUpdateCheck";
const char* const enabledAttributeName = "enabled";

// Shared by load, save and the getters; each of them asserts the message-manager lock, which
// serialises access.
GlobalConfigProblem lastProblem;

// missing leads to a fresh document, unusable and tooLarge leave the file alone, and read goes on
// to parsing.
enum class SettingsFileState
{
    missing,
    unusable,
    tooLarge,
    read
};

// Built from the UTF-8 path so non-ASCII path names reach std::filesystem intact.
std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toRawUTF8());
}

// platform::readSmallFile's notRead, and any value outside the switch, become unusable.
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

// Only a path that is itself a symbolic link is resolved, through canonical, which follows the
// whole chain; a dangling link gives an empty File. When symlink_status fails, the path counts as
// no link and comes back unchanged.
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

// With the limit of 64 * 1024, largerThanLimit ("it is") gives "it is larger than 65536 bytes".
juce::String largerThanLimit (const char* what)
{
    return juce::String (what) + " larger than " + juce::String (maxGlobalConfigFileSize) + " bytes";
}

GlobalConfigDocument refusedDocument (const juce::String& reason)
{
    GlobalConfigDocument document;
    document.refused = true;
    document.whyRefused = reason;
    return document;
}

GlobalConfigProblem problem (GlobalConfigProblem::Kind kind, const juce::File& file,
                             const juce::String& reason, const juce::String& detail = {})
{
    GlobalConfigProblem p;
    p.kind = kind;
    p.file = file;
    p.reason = reason;
    p.detail = detail;
    return p;
}

GlobalConfigProblem leftAlone (const juce::File& file, const juce::String& reason)
{
    return problem (GlobalConfigProblem::Kind::leftAlone, file, reason);
}

GlobalConfigProblem notSaved (const juce::File& file, const juce::String& reason, const juce::String& detail = {})
{
    return problem (GlobalConfigProblem::Kind::notSaved, file, reason, detail);
}

/** Reads the file as both the reader and the writer do; a file left alone gives its problem. */
GlobalConfigProblem readSettingsDocument (const juce::File& settingsFile, SettingsFileState& state, GlobalConfigDocument& document)
{
    juce::MemoryBlock bytes;
    // The state goes back to the caller, which needs to know whether the file was missing.
    state = readSettingsFile (settingsFile, bytes);

    if (state == SettingsFileState::unusable)
        return leftAlone (settingsFile, "it is not a regular file that can be read");

    if (state == SettingsFileState::tooLarge)
        return leftAlone (settingsFile, largerThanLimit ("it is"));

    // A missing file leaves the document empty and not refused, so the result is none.
    if (state == SettingsFileState::read)
        document = parseGlobalConfigDocument (bytes.getData(), bytes.getSize());

    // Catches the size, declaration and nesting refusals made inside parseGlobalConfigDocument.
    if (document.refused)
        return leftAlone (settingsFile, document.whyRefused);

    return {};
}

// Every check that could keep the file runs before anything changes on disk: reading, building the
// text, resolving the link and the read-only test, then folder creation and replacement.
GlobalConfigProblem writeSettingsFile (const juce::File& settingsFile)
{
    if (settingsFile == juce::File())
        return notSaved (settingsFile, "it has no location");

    // A missing file, or one that holds no document, gets a fresh document.
    auto state = SettingsFileState::missing;
    GlobalConfigDocument document;
    const auto readProblem = readSettingsDocument (settingsFile, state, document);

    if (readProblem.kind != GlobalConfigProblem::Kind::none)
        return readProblem;

    // The existing tree, or nullptr for a missing or document-less file, is moved in, so unknown
    // elements and attributes survive the rewrite.
    const auto text = createGlobalConfigText (std::move (document.root), autoUpdateCheckEnabled);

    if (text.isEmpty())
        return leftAlone (settingsFile, largerThanLimit ("its new text would be"));

    // The replacement goes to the link's target, so the link itself stays in place.
    const auto target = resolveLinks (settingsFile);

    if (target == juce::File())
        return leftAlone (settingsFile, "its link cannot be followed");

    // The user's protection of the file is kept: the choice is not saved.
    if (platform::isReadOnlyFile (target))
        return notSaved (settingsFile, "it is read-only");

    // Folders are created only for a missing file.
    if (state == SettingsFileState::missing)
    {
        const auto folder = target.getParentDirectory();
        const auto created = folder.createDirectory();

        if (created.failed())
            return notSaved (settingsFile, "its folder cannot be created",
                             folder.getFullPathName() + ": " + created.getErrorMessage());
    }

    // Written to a new file beside the target, which then replaces it: a failed write
    // leaves the previous file as it was.
    const auto written = platform::replaceSmallFile (target, text.toRawUTF8(), text.getNumBytesAsUTF8());

    // The system's error message becomes the problem's detail.
    if (written.failed())
        return notSaved (settingsFile, "it cannot be written", written.getErrorMessage());

    return {};
}

// Only direct children of the root count, and the tag must match exactly (XmlElement::hasTagName
// would also accept other letter cases).
juce::XmlElement* findAutoUpdateElement (const juce::XmlElement& root)
{
    // Returns the first match, so later duplicates are neither read nor updated.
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

// Checks run cheapest first: byte count, then decoding, the document type declaration and nesting,
// and only bytes that pass them all reach parseUntrustedXml.
GlobalConfigDocument parseGlobalConfigDocument (const void* data, size_t numBytes)
{
    GlobalConfigDocument document;

    // Refused before decoding, so oversized bytes are never turned into text.
    if (numBytes > maxGlobalConfigFileSize)
        return refusedDocument (largerThanLimit ("it is"));

    // As juce::XmlDocument reading a file: two bytes or fewer hold no document.
    if (numBytes <= 2)
        return document;

    // A document type declaration that declares nothing is dropped; the writer writes none.
    const auto text = removeEmptyDocumentType (decodeText (data, numBytes));

    // Markup the guard refuses may still be a document that JUCE's reader reads: such a file
    // is refused, never replaced.
    if (containsDocumentTypeDeclaration (text))
        return refusedDocument ("it holds a document type declaration that is not read");

    bool unsafeMarkup = false;

    // Refuses when the measured depth passes the limit; the flag set by measureXmlNesting picks
    // which reason is stored.
    if (measureXmlNesting (text, maxGlobalConfigNesting, unsafeMarkup) > maxGlobalConfigNesting)
        return refusedDocument (unsafeMarkup ? "it holds markup that could be misread (a malformed tag, value or reference)"
                                             : "it is nested deeper than " + juce::String (maxGlobalConfigNesting) + " levels");

    // A failed parse leaves root null with refused false: the bytes hold no document and the
    // writer may replace them.
    document.root = parseUntrustedXml (text, maxGlobalConfigNesting);
    return document;
}

std::optional<bool> readAutoUpdateCheck (const juce::XmlElement& root)
{
    // An element without an enabled attribute reads as false, not as nothing, so it still switches
    // the flag off.
    if (auto* element = findAutoUpdateElement (root))
        return element->getBoolAttribute (enabledAttributeName, false);

    return std::nullopt;
}

juce::String createGlobalConfigText (std::unique_ptr<juce::XmlElement> root, bool enabled)
{
    // A missing or unparsed file gets a fresh root named NorlixLinvero.
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (rootTagName);

    auto* element = findAutoUpdateElement (*root);

    if (element == nullptr)
        element = root->createNewChildElement (autoUpdateTagName);

    // Written as the integer 1 or 0, which getBoolAttribute reads back as true or false.
    element->setAttribute (enabledAttributeName, enabled ? 1 : 0);

    juce::XmlElement::TextFormat format;
    // Declares UTF-8, matching the bytes that writeSettingsFile writes through toRawUTF8.
    format.customEncoding = "UTF-8";
    auto text = root->toString (format);

    // Indentation and escaping can make a kept tree grow past what the reader takes; such a
    // text would lose the setting for good.
    if (text.getNumBytesAsUTF8() > maxGlobalConfigFileSize)
        return {};

    return text;
}

// For notSaved with reason "it cannot be written" and detail D, gives "Settings file P not
// written: it cannot be written (D)"; an empty detail drops the brackets.
juce::String GlobalConfigProblem::getDescription() const
{
    switch (kind)
    {
        case Kind::none:      return {};
        case Kind::leftAlone: return "Settings file " + file.getFullPathName() + " left alone: " + reason;
        case Kind::notSaved:  return "Settings file " + file.getFullPathName() + " not written: " + reason
                                     + (detail.isEmpty() ? juce::String() : " (" + detail + ")");
    }

    return {};
}

void loadGlobalConfig (const juce::File& settingsFile)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto state = SettingsFileState::missing;
    GlobalConfigDocument document;
    // Replaced on every load, so a file that has become readable clears an earlier problem.
    lastProblem = readSettingsDocument (settingsFile, state, document);

    // A refused or unparsed file has no root, which leaves the flag as it was.
    if (document.root != nullptr)
        if (const auto enabled = readAutoUpdateCheck (*document.root))
            autoUpdateCheckEnabled = *enabled;
}

juce::Result saveGlobalConfig (const juce::File& settingsFile)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    lastProblem = writeSettingsFile (settingsFile);

    // Only none counts as success; a file left alone on purpose still fails with its description.
    if (lastProblem.kind == GlobalConfigProblem::Kind::none)
        return juce::Result::ok();

    return juce::Result::fail (lastProblem.getDescription());
}

GlobalConfigProblem getGlobalConfigProblem()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    return lastProblem;
}

juce::String getGlobalConfigError()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    return lastProblem.getDescription();
}
