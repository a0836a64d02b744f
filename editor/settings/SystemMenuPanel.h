#pragma once

#include "editor/components/LabeledMenuComponent.h"
#include "editor/components/MenuButton.h"
#include "MenuPanelComponentBase.h"
#include "update/UpdateCheckFinishedListener.h"

#include <array>
#include <memory>

/** The date and time of the build, as in "May 11 2020 / 18:09:39". */
extern const juce::String buildDateTime;

/**
    The panel of the settings window's System tab.

    Shows five lines of product information, reveals the release notes in the
    file browser, starts an update check on request, holds the check box behind
    the process-wide automatic-update flag and shows the update checker's last
    status text.

    A click on the check box saves the choice in the settings file at once. A choice
    that cannot be saved is taken back, and a line below the box names the file and
    says why; while the settings file is left alone (GlobalConfigProblem::Kind::leftAlone)
    the line says so and the box is disabled.

    The panel built last is the update checker's listener; every panel empties
    the listener slot when it is destroyed.

    Threads: message thread only (updateCheckFinished is called there too).
*/
class SystemMenuPanel : public MenuPanelComponentBase,
                        public juce::Button::Listener,
                        public UpdateCheckFinishedListener
{
public:
    /** Builds the rows, buttons, status label and check box for the settings file that the
        editor has loaded, and becomes the update checker's listener. */
    explicit SystemMenuPanel (const juce::File& settingsFile);

    /** Deletes the children and empties the update checker's listener slot. */
    ~SystemMenuPanel() override;

    /** Lays the children out one below the other and computes the content height. */
    void resized() override;

    /** Nothing to rebuild: the texts are final once built. */
    void refresh() override;

    /** The update button starts a check, the check box sets the flag and saves it, the documentation button reveals the release notes. */
    void buttonClicked (juce::Button* button) override;

    /** Shows the update checker's status text. */
    void updateCheckFinished() override;

    //==============================================================================
    /** The version line: "1.6.0-3c939a0 (64Bit)". */
    static juce::String getVersionText();

    /** The plug-in module's own file. */
    static juce::File getPluginFile();

    /** The release notes below the common application-data folder. */
    static juce::File getReleaseNotesFile();

    /** The release notes below the given folder: <folder>/Norlix/Linvero/Norlix_Linvero_V1-6-0_Release_Notes_EN.pdf. */
    static juce::File getReleaseNotesFile (const juce::File& applicationDataFolder);

    static constexpr int numInfoRows = 5;

    MenuButton& getDocumentationButton() noexcept { return *documentationButton; }
    MenuButton& getUpdateButton() noexcept { return *updateButton; }
    juce::Label& getStatusLabel() noexcept { return *statusLabel; }
    juce::ToggleButton& getAutoCheckBox() noexcept { return *autoCheckBox; }
    juce::Label& getSettingsFileLabel() noexcept { return *settingsFileLabel; }
    LabeledMenuComponent& getInfoRow (int index) noexcept { return *infoRows[(size_t) index]; }

private:
    void showSettingsFileProblem();

    const juce::File settingsFile;
    std::unique_ptr<MenuButton> documentationButton;
    std::unique_ptr<MenuButton> updateButton;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::ToggleButton> autoCheckBox;
    std::array<std::unique_ptr<LabeledMenuComponent>, numInfoRows> infoRows;
    std::unique_ptr<juce::Label> settingsFileLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemMenuPanel)
};
