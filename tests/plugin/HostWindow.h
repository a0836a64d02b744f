#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The test host's window for a plug-in editor, opened as a JUCE host application opens
    its windows.

    JUCE 7.0.5 (the host's copy and each plug-in's) sets window-manager properties with
    atoms that it looks up without creating whenever it creates a window, also the
    editor's window inside the host's; on an X server without a window manager those
    requests fail. A JUCE application therefore installs an X error handler that ignores
    errors when it connects to the display, which this console host (not a JUCE
    application) does before its first window. Until then the process keeps Xlib's
    default handler, which ends it on any X error.

    Threads: message thread only.
*/
class HostWindow : public juce::DocumentWindow
{
public:
    /** Installs the host's X error handler and builds the window, visible on the desktop. */
    HostWindow();
    ~HostWindow() override;

    /** Puts the editor into the window, sized to it. */
    void attach (juce::AudioProcessorEditor& editor);

    /** Takes the editor out of the window again. */
    void detach();

    /** Installs an X error handler that ignores every error, as a JUCE application does. */
    static void installHostErrorHandler();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostWindow)
};
