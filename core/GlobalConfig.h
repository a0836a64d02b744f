#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <optional>

/*
    The per-user settings file "globalconfig.xml", shared by every instance of the
    plug-in and kept outside the host project. It holds one setting: whether the
    update check runs automatically.

    The file is an XML document whose root holds an "AutoUpdateCheck" element with
    an "enabled" attribute ("1" or "0"). The root may have any name when read;
    other elements and attributes of an existing file are kept when it is written.

    The file is not trusted: only a regular file (or a symbolic link to one) of at
    most maxGlobalConfigFileSize bytes and maxGlobalConfigNesting levels is read, and
    it is opened and checked in one step (platform::readSmallFile). The file is written
    only where it was missing, held no document or could be read, and only when the
    written text is one that would be read again.

    Threads: loading, saving and the problem on the message thread, or on a thread
    holding the message-manager lock (the editor reads the file when it is built and
    writes it when it is destroyed; the System panel flips the flag). The functions
    working on bytes and documents are callable from any thread.
*/

/** Whether the update check runs automatically. One value for the whole process, true at load. */
extern bool autoUpdateCheckEnabled;

/** The largest settings file that is read; the plug-in itself writes about a hundred bytes. */
inline constexpr size_t maxGlobalConfigFileSize = 64 * 1024;

/** The deepest element nesting that is read, the root being level 1; the plug-in itself writes 2. */
inline constexpr int maxGlobalConfigNesting = 32;

/** What the bytes of a settings file hold. */
struct GlobalConfigDocument
{
    /** The document element; nullptr when the bytes were refused or do not parse. */
    std::unique_ptr<juce::XmlElement> root;

    /** True when the bytes are larger or nested deeper than the limits, or hold markup that
        parseUntrustedXml refuses; such a file may still hold a document and is never rewritten.
        Bytes that are not refused and give no root hold no document. */
    bool refused = false;

    /** Why the bytes were refused. */
    juce::String whyRefused;
};

/** The default location: <user application data>/Norlix/Linvero/globalconfig.xml. */
juce::File getGlobalConfigFile();

/** The settings file below the given application-data folder: <folder>/Norlix/Linvero/globalconfig.xml. */
juce::File getGlobalConfigFile (const juce::File& applicationDataFolder);

/** Parses the bytes of a settings file (UTF-8, or UTF-16 with a byte-order mark; ill-formed
    sequences read as U+FFFD). A document type declaration without an internal subset declares
    nothing and is skipped; any other makes the bytes refused. */
GlobalConfigDocument parseGlobalConfigDocument (const void* data, size_t numBytes);

/** The flag held by the first "AutoUpdateCheck" child of the root, or nothing without one. */
std::optional<bool> readAutoUpdateCheck (const juce::XmlElement& root);

/** The text saveGlobalConfig writes: root with its first "AutoUpdateCheck" child set to the flag
    (appended last when missing), or a fresh "NorlixLinvero" document when root is nullptr.
    Empty when the text would be larger than maxGlobalConfigFileSize. */
juce::String createGlobalConfigText (std::unique_ptr<juce::XmlElement> root, bool enabled);

/** What the last loadGlobalConfig or saveGlobalConfig found wrong with the settings file. */
struct GlobalConfigProblem
{
    enum class Kind
    {
        none,      // the file was read or written, or there is none yet
        leftAlone, // the file is kept as it is: it is neither read nor written
        notSaved   // the file could not be written; it holds what it held
    };

    Kind kind = Kind::none;

    /** The settings file concerned. */
    juce::File file;

    /** Why, as a short English phrase, which is also the key of its interface text. */
    juce::String reason;

    /** The system's own account of a failed step, or empty. */
    juce::String detail;

    /** The whole text in English, as saveGlobalConfig's result gives it; empty for none. */
    juce::String getDescription() const;
};

/** Sets autoUpdateCheckEnabled from the file; leaves it unchanged when the file is missing,
    cannot be read, is refused, does not parse or has no "AutoUpdateCheck" child of its root.
    A file that saveGlobalConfig would leave alone is kept as the problem of getGlobalConfigProblem(). */
void loadGlobalConfig (const juce::File& settingsFile);

/** Writes autoUpdateCheckEnabled into the file, creating it and its folders when missing.
    A file that holds no document (empty, not XML, or XML that does not parse although nothing
    in it was refused) is replaced by a fresh document; a symbolic link is written through to
    its target, and the new file keeps the old one's permission bits. A file the user made
    read-only (platform::isReadOnlyFile) is not written: the choice is not saved. Anything that
    cannot be read (a folder, a device, a FIFO, a dangling link, a file without read
    permission, a refused file) is left alone, and so is a file whose
    new text would be larger than maxGlobalConfigFileSize. The file is replaced only once the
    new content has been written completely and flushed; a write that fails (a full disk)
    leaves the old file as it was.
    Returns ok when the file was written; otherwise why not, also for a file left alone on
    purpose. The reason is kept for getGlobalConfigProblem(). */
juce::Result saveGlobalConfig (const juce::File& settingsFile);

/** What the last loadGlobalConfig or saveGlobalConfig found wrong; Kind::none before either. */
GlobalConfigProblem getGlobalConfigProblem();

/** The problem's description: why the last save did not write the file, or why the last load
    found a file that is left alone; empty when there was nothing wrong. */
juce::String getGlobalConfigError();
