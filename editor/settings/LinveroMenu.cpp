/*
 * Builds the settings window's content: a tabbed component holding a system tab and an audio tab,
 * each in its own viewport with a vertical scroll bar, plus an OK button that hides the parent
 * window. The menu owns the tabs and the viewports. Dragging the menu or the tabbed component
 * itself moves the parent window within the display area. The frame is drawn from one image, cut
 * into unscaled corners and stretched edges.
 */
#include "LinveroMenu.h"

#include "AudioSettingsMenuTab.h"
#include "editor/lookandfeel/NorlixLookAndFeel.h"
#include "SystemMenuTab.h"

#include "LinveroBinaryData.h"

LinveroMenu::LinveroMenu (PalvexAudioProcessor& processor, const juce::File& settingsFile)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    frameImage = juce::ImageCache::getFromMemory (LinveroBinaryData::menu_frame_png, LinveroBinaryData::menu_frame_pngSize);

    tabbedComponent = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    addAndMakeVisible (*tabbedComponent);
    tabbedComponent->setTabBarDepth (33);
    tabbedComponent->setName ("tabbedComponent");
    tabbedComponent->getTabbedButtonBar().setMinimumTabScaleFactor (1.0);
    tabbedComponent->setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));
    // Only the tabbed component's own mouse events arrive here, not those of its children.
    // Pressing and dragging on it moves the window.
    tabbedComponent->addMouseListener (this, false);

    // Index 0 gets the system tab and index 1 the audio tab. The index is also the tab's position
    // in the bar.
    for (size_t i = 0; i < 2; ++i)
    {
        if (i == 0)
            tabs[i] = std::make_unique<SystemMenuTab> (settingsFile);
        else
            tabs[i] = std::make_unique<AudioSettingsMenuTab> (processor);

        viewports[i] = std::make_unique<juce::Viewport> (juce::String());
        viewports[i]->setScrollBarsShown (true, false);
        // The menu owns tabs and viewports; the viewport and the tabbed component only show them.
        viewports[i]->setViewedComponent (tabs[i].get(), false);
        tabbedComponent->addTab (tabs[i]->getName(), juce::Colour (0xffd3d3d3), viewports[i].get(), false, (int) i);
        tabs[i]->layoutPanels (false);
    }

    tabbedComponent->setCurrentTabIndex (0);

    closeButton = std::make_unique<MenuButton> (juce::translate ("OK"));
    addAndMakeVisible (*closeButton);
    closeButton->addListener (this);
}

LinveroMenu::~LinveroMenu()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    for (size_t i = 0; i < (size_t) maxTabs; ++i)
    {
        tabs[i].reset();
        viewports[i].reset();
    }

    tabbedComponent.reset();
    closeButton.reset();
    frameImage = {};
}

MenuTabBase* LinveroMenu::getTab (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, maxTabs) ? tabs[(size_t) index].get() : nullptr;
}

juce::Viewport* LinveroMenu::getViewport (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, maxTabs) ? viewports[(size_t) index].get() : nullptr;
}

//==============================================================================
void LinveroMenu::buttonClicked (juce::Button* button)
{
    // The window is hidden, not deleted.
    if (button == closeButton.get())
        if (auto* window = getParentComponent())
            window->setVisible (false);
}

void LinveroMenu::mouseDown (const juce::MouseEvent&)
{
    // The window's position at the press is kept, so each drag offset is applied to that position
    // instead of accumulating.
    if (auto* window = getParentComponent())
        dragStartPosition = window->getPosition();
}

void LinveroMenu::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* window = getParentComponent())
        moveWindowWithinScreen (*window, dragStartPosition, event.getOffsetFromDragStart());
}

void LinveroMenu::moveWindowWithinScreen (juce::Component& window, juce::Point<int> start, juce::Point<int> offset)
{
    // Passing true makes the bounds cover the user areas of all displays.
    const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    const auto position = getDraggedPosition (start, offset, { getWidth(), getHeight() }, area);
    window.setBounds (position.x, position.y, window.getWidth(), window.getHeight());
}

juce::Point<int> LinveroMenu::getDraggedPosition (juce::Point<int> start, juce::Point<int> offset,
                                                  juce::Point<int> menuSize, juce::Rectangle<int> area)
{
    // Example: with area 0, 0, 1920 x 1080, a 400 x 300 menu, start 1700, 100 and offset 0, -150,
    // y becomes -50 and is clamped to -4. Because x + 400 passes 1920, x becomes 1516.
    auto position = start + offset;

    // A clamped edge lands 4 pixels past the left or top, or 4 pixels inside the right or bottom.
    // Right and bottom are checked last, so they win when the menu is larger than the area.
    if (position.x < area.getX())
        position.x = area.getX() - 4;

    if (position.y < area.getY())
        position.y = area.getY() - 4;

    if (position.x + menuSize.x > area.getRight())
        position.x = area.getRight() - menuSize.x - 4;

    if (position.y + menuSize.y > area.getBottom())
        position.y = area.getBottom() - menuSize.y - 4;

    return position;
}

//==============================================================================
void LinveroMenu::paint (juce::Graphics& g)
{
    paintFrame (g);

    const auto current = tabbedComponent->getCurrentTabIndex();

    // Tab colours are set only when the current tab differs from the one seen at the last paint.
    if (current != lastTabIndex)
    {
        lastTabIndex = current;

        for (int i = 0; i < tabbedComponent->getNumTabs(); ++i)
            tabbedComponent->setTabBackgroundColour (i, i == current ? selectedTabColour : juce::Colour (0xff787878));
    }
}

void LinveroMenu::paintFrame (juce::Graphics& g)
{
    if (! frameImage.isValid())
        return;

    const auto w = getWidth();
    const auto h = getHeight();
    const auto iw = frameImage.getWidth();
    const auto ih = frameImage.getHeight();

    // Pieces with no positive size on either side are skipped, as happens when the menu or the
    // image is smaller than the corners.
    const auto piece = [&] (int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh)
    {
        if (dw > 0 && dh > 0 && sw > 0 && sh > 0)
            g.drawImage (frameImage, dx, dy, dw, dh, sx, sy, sw, sh);
    };

    // The corners are 19 wide, 49 tall at the top and 60 tall at the bottom, and are copied
    // unscaled. The edges between them are stretched.
    piece (0, 0, 19, 49, 0, 0, 19, 49);
    piece (w - 19, 0, 19, 49, iw - 19, 0, 19, 49);
    piece (0, h - 60, 19, 60, 0, ih - 60, 19, 60);
    piece (w - 19, h - 60, 19, 60, iw - 19, ih - 60, 19, 60);
    piece (0, 49, 19, h - 109, 0, 49, 19, ih - 109);
    piece (w - 19, 49, 19, h - 109, iw - 19, 49, 19, ih - 109);
    piece (19, 0, w - 38, 49, 19, 0, iw - 38, 49);
    // A 70-pixel middle piece stays centred and unscaled. At width 400 it spans 165 to 235,
    // flanked by pieces 146 and 147 wide.
    piece (19, h - 60, w / 2 - 54, 60, 19, ih - 60, iw / 2 - 54, 60);
    piece (w / 2 - 35, h - 60, 70, 60, iw / 2 - 35, ih - 60, 70, 60);
    piece (w / 2 + 35, h - 60, w / 2 - 53, 60, iw / 2 + 35, ih - 60, iw / 2 - 53, 60);
}

bool LinveroMenu::keyPressed (const juce::KeyPress&)
{
    // Returning false passes every key press on.
    return false;
}

void LinveroMenu::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The tabbed component leaves 14 pixels at each side and 55 below, where the OK button spans h
    // - 51 to h - 29.
    tabbedComponent->setBounds (14, 12, w - 28, h - 67);

    for (auto& tab : tabs)
    {
        if (tab != nullptr)
        {
            tab->layoutPanels (false);
            tab->updatePanelHeights (false);
        }
    }

    closeButton->setBounds (14, h - 51, w - 28, 22);

    auto& bar = tabbedComponent->getTabbedButtonBar();

    const auto names = bar.getTabNames();

    // Tab buttons narrower than 50 pixels show their tab name as a tooltip; wider ones have the
    // tooltip cleared.
    for (int i = 0; i < bar.getNumTabs(); ++i)
        if (auto* button = bar.getTabButton (i))
            button->setTooltip (button->getWidth() >= 50 ? juce::String() : names[i]);
}
