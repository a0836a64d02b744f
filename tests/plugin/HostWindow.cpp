/*
 * A DocumentWindow that shows an editor it doesn't own; the constructor installs the error handler
 * before addToDesktop creates the X window.
 */
#include "HostWindow.h"

#include <X11/Xlib.h>

HostWindow::HostWindow()
    : juce::DocumentWindow ("Host window", juce::Colours::black, 0, false)
{
    installHostErrorHandler();
    addToDesktop();
    setVisible (true);
}

HostWindow::~HostWindow()
{
    clearContentComponent();
}

void HostWindow::attach (juce::AudioProcessorEditor& editor)
{
    setContentNonOwned (&editor, true);
}

void HostWindow::detach()
{
    clearContentComponent();
}

void HostWindow::installHostErrorHandler()
{
    // Returning 0 lets Xlib carry on after each error.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
