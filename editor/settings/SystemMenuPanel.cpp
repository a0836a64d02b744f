/*
 * Shows fixed product information, a documentation button, the choice of automatic update checks
 * and a manual update check with its status. The check box writes its choice to the settings file
 * through saveGlobalConfig and then asks getGlobalConfigProblem what went wrong. The answer
 * appears in an extra label that is shown only when there is one. Because that label changes the
 * panel's content height, the panel asks its tab to lay out again. Update checks go through
 * UpdateThread, which calls this panel back through updateCheckFinished while it is registered as
 * the listener.
 */
#include "SystemMenuPanel.h"

#include "MenuTabBase.h"
#include "core/GlobalConfig.h"
#include "update/UpdateThread.h"

#include <cmath>

// The date and time at which this file was compiled, as the preprocessor gives them.
const juce::String buildDateTime = juce::String (__DATE__) + " / " + juce::String (__TIME__);

namespace
{
const juce::String productName ("Norlix Linvero");
const juce::String versionNumber ("1.6.0");
const juce::String buildIdentifier ("3c939a0");
const juce::String productNumber ("QD71846");

juce::Font getSettingsFileFont()
{
    return juce::Font (13.0f, juce::Font::plain);
}

/** The settings file's problem for the line below the check box: what it means for the choice,
    the file, and why; empty when there is none. */
juce::String describe (const GlobalConfigProblem& problem)
{
    if (problem.kind == GlobalConfigProblem::Kind::none)
        return {};

    juce::StringArray lines;
    lines.add (juce::translate (problem.kind == GlobalConfigProblem::Kind::leftAlone ? "settingsFileNotUsed" : "settingsNotSaved"));

    // A default-constructed file means no path is known, and the path line is left out.
    if (problem.file != juce::File())
        lines.add (problem.file.getFullPathName());

    auto reason = juce::translate (problem.reason);
    // The translated reason gets a capital first letter, so "file is read-only" becomes "File is
    // read-only", followed by " (detail)" when a detail is given.
    reason = reason.substring (0, 1).toUpperCase() + reason.substring (1);

    if (problem.detail.isNotEmpty())
        reason << " (" << problem.detail << ")";

    lines.add (reason);
    return lines.joinIntoString ("\n");
}

/** The height of the line's label at the given width, all its text wrapped. */
int heightOfText (const juce::Label& label, int width)
{
    const auto border = label.getBorderSize();
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (label.getFont(), label.getText(), 0.0f, 0.0f,
                             (float) (width - border.getLeftAndRight()), juce::Justification::topLeft);
    // Wraps the text at the width left inside the label's border, rounds the glyphs' height up and
    // adds the border back, so the label shows every line.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getHeight()) + border.getTopAndBottom();
}
} // namespace

juce::String SystemMenuPanel::getVersionText()
{
    // An identifier shorter than four characters gets leading zeros, so "ab" becomes "00ab".
    return versionNumber + "-" + buildIdentifier.paddedLeft ('0', 4) + " (64Bit)";
}

juce::File SystemMenuPanel::getPluginFile()
{
    // JUCE finds this through dladdr on one of its own functions, which are
    // linked into the plug-in module with hidden visibility: the result is the
    // module's own file, not the host's executable.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::File SystemMenuPanel::getReleaseNotesFile()
{
    return getReleaseNotesFile (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory));
}

juce::File SystemMenuPanel::getReleaseNotesFile (const juce::File& applicationDataFolder)
{
    // The dots of the version number become dashes in the file name.
    const auto fileName = "Norlix_Linvero_V" + versionNumber.replaceCharacter ('.', '-') + "_Release_Notes_EN.pdf";

    return applicationDataFolder.getChildFile ("Norlix")
        .getChildFile ("Linvero")
        .getChildFile (fileName);
}

//==============================================================================
SystemMenuPanel::SystemMenuPanel (const juce::File& settingsFileToUse)
    : settingsFile (settingsFileToUse)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const std::pair<const char*, juce::String> rows[numInfoRows] = {
        { "PlugIn name", productName },
        { "Software version", getVersionText() },
        { "Product number", productNumber },
        { "Build date", buildDateTime },
        { "PlugIn path", getPluginFile().getFullPathName() }
    };

    for (size_t i = 0; i < infoRows.size(); ++i)
    {
        infoRows[i] = std::make_unique<LabeledMenuComponent> (juce::translate (rows[i].first), rows[i].second);
        addAndMakeVisible (*infoRows[i]);
    }

    documentationButton = std::make_unique<MenuButton> (juce::translate ("View Documentation"));
    updateButton = std::make_unique<MenuButton> (juce::translate ("Check for update"));

    for (auto* button : { documentationButton.get(), updateButton.get() })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    statusLabel = std::make_unique<juce::Label> (juce::String(), UpdateThread::getInstance().getStatusText());
    addAndMakeVisible (*statusLabel);
    statusLabel->setFont (juce::Font (15.0f, juce::Font::plain));
    statusLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    statusLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    statusLabel->setJustificationType (juce::Justification::topLeft);

    autoCheckBox = std::make_unique<juce::ToggleButton>();
    addAndMakeVisible (*autoCheckBox);
    autoCheckBox->setButtonText (juce::translate ("Enable automatic update checking on startup"));
    autoCheckBox->addListener (this);
    // Shows the current global choice without notifying, so building the panel saves nothing.
    autoCheckBox->setToggleState (autoUpdateCheckEnabled, juce::dontSendNotification);

    settingsFileLabel = std::make_unique<juce::Label>();
    // The problem label starts hidden; showSettingsFileProblem shows it only when there is text.
    addChildComponent (*settingsFileLabel);
    settingsFileLabel->setFont (getSettingsFileFont());
    settingsFileLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffb84d));
    settingsFileLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    settingsFileLabel->setJustificationType (juce::Justification::topLeft);
    showSettingsFileProblem();

    // From here on, the update thread reports finished checks to this panel.
    UpdateThread::getInstance().setListener (this);
}

SystemMenuPanel::~SystemMenuPanel()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // Children go in reverse order of addition.
    settingsFileLabel.reset();
    autoCheckBox.reset();
    statusLabel.reset();
    updateButton.reset();
    documentationButton.reset();

    for (auto i = infoRows.size(); i > 0; --i)
        infoRows[i - 1].reset();

    // Another panel may have taken the slot since; it keeps it.
    auto& updater = UpdateThread::getInstance();

    if (updater.getListener() == this)
        updater.clearListener();
}

void SystemMenuPanel::resized()
{
    const auto w = getWidth();

    // A panel that has no width yet keeps its previous layout and content height.
    if (w <= 0)
        return;

    auto y = 12;

    // Each row is placed at y and returns the amount by which y advances.
    for (auto& row : infoRows)
        y += row->layoutRow (y, w);

    documentationButton->setBounds (8, y, 160, 30);
    y += documentationButton->getHeight() + 12;

    autoCheckBox->setBounds (8, y, 320, 36);
    y += autoCheckBox->getHeight() + 12;

    if (settingsFileLabel->isVisible())
    {
        // The label starts 8 pixels up into the gap under the check box and is as tall as its
        // wrapped text.
        settingsFileLabel->setBounds (8, y - 8, w - 16, heightOfText (*settingsFileLabel, w - 16));
        y += settingsFileLabel->getHeight() + 4;
    }

    updateButton->setBounds (8, y, 160, 30);
    statusLabel->setBounds (180, y - 6, w - 192, 48);

    // The content height covers the update button plus 24 pixels; the tab reads it when it assigns
    // heights.
    setContentHeight (y + updateButton->getHeight() + 24);
}

void SystemMenuPanel::refresh()
{
}

void SystemMenuPanel::buttonClicked (juce::Button* button)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (button == updateButton.get())
        UpdateThread::getInstance().startUpdateCheck (true);
    else if (button == autoCheckBox.get())
    {
        const auto previous = autoUpdateCheckEnabled;
        // The choice is stored first so that saveGlobalConfig writes it.
        autoUpdateCheckEnabled = autoCheckBox->getToggleState();

        // A choice that the file does not keep is not shown as taken.
        if (saveGlobalConfig (settingsFile).failed())
        {
            autoUpdateCheckEnabled = previous;
            autoCheckBox->setToggleState (previous, juce::dontSendNotification);
        }

        // Runs after both success and failure, so the label shows whatever problem the save left.
        showSettingsFileProblem();
    }
    else if (button == documentationButton.get())
        getReleaseNotesFile().revealToUser();
}

void SystemMenuPanel::showSettingsFileProblem()
{
    const auto problem = getGlobalConfigProblem();
    const auto text = describe (problem);

    // While the settings file is left alone, the check box is disabled.
    autoCheckBox->setEnabled (problem.kind != GlobalConfigProblem::Kind::leftAlone);

    // Nothing to do when the text and its visibility already match, which avoids a relayout on
    // every click.
    if (text == settingsFileLabel->getText() && text.isNotEmpty() == settingsFileLabel->isVisible())
        return;

    const auto previousHeight = getContentHeight();
    settingsFileLabel->setText (text, juce::dontSendNotification);
    settingsFileLabel->setVisible (text.isNotEmpty());
    resized();

    // The tab gives its panels the heights they ask for when it lays them out.
    if (getContentHeight() != previousHeight)
        if (auto* tab = findParentComponentOfClass<MenuTabBase>())
            tab->updatePanelHeights (false);
}

void SystemMenuPanel::updateCheckFinished()
{
    JUCE_ASSERT_MESSAGE_THREAD

    statusLabel->setText (UpdateThread::getInstance().getStatusText(), juce::dontSendNotification);
}
