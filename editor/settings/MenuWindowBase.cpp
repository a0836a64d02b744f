/*
 * Puts the settings window on the desktop only when it is first shown, and places it beside its
 * owner each time it becomes visible. The constructor fixes the resize limits from the display at
 * the window's position. visibilityChanged calls positionNearOwner and, the first time,
 * putOnDesktop, which gives the native peer the same limits. getPositionNearOwner is plain
 * arithmetic on rectangles, so it can be computed without a window.
 */
#include "MenuWindowBase.h"

#include "LinveroBinaryData.h"

MenuWindowBase::MenuWindowBase (const juce::String& title, juce::Component* ownerToFollow)
    : juce::ResizableWindow (title, false),
      owner (ownerToFollow)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    setBackgroundColour (juce::Colour (0x01000000));
    setOpaque (false);
    setDropShadowEnabled (false);
    setResizable (true, true);

    // The height limit is the full height of the display under the window's position, never below
    // minHeight; when no display is found it stays at minHeight.
    auto maxHeight = minHeight;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (getScreenPosition()))
        maxHeight = juce::jmax (minHeight, display->totalArea.getHeight());

    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setAlwaysOnTop (false);
}

MenuWindowBase::~MenuWindowBase() = default;

void MenuWindowBase::visibilityChanged()
{
    // Replaces the base's handling, which would also bring the window to the front.
    if (! isVisible())
        return;

    positionNearOwner();

    if (! isOnDesktop())
        putOnDesktop();
}

void MenuWindowBase::putOnDesktop()
{
    addToDesktop();

    if (auto* peer = getPeer())
    {
        // Without the constrainer on the peer, native resizing would ignore the limits set in the
        // constructor.
        peer->setConstrainer (getConstrainer());
        peer->setIcon (juce::ImageCache::getFromMemory (LinveroBinaryData::settings_normal_png,
                                                        LinveroBinaryData::settings_normal_pngSize));
    }
}

void MenuWindowBase::userTriedToCloseWindow()
{
    setVisible (false);
}

void MenuWindowBase::positionNearOwner()
{
    if (owner == nullptr)
        return;

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto ownerBounds = owner->getScreenBounds();
    const auto* display = displays.getDisplayForPoint (ownerBounds.getPosition());

    if (display == nullptr)
        return;

    setTopLeftPosition (getPositionNearOwner (ownerBounds, { getWidth(), getHeight() }, display->totalArea,
                                              displays.getTotalBounds (true), getBorderThickness()));
}

juce::Point<int> MenuWindowBase::getPositionNearOwner (juce::Rectangle<int> ownerBounds,
                                                       juce::Point<int> windowSize,
                                                       juce::Rectangle<int> ownerDisplay,
                                                       juce::Rectangle<int> userArea,
                                                       juce::BorderSize<int> border)
{
    const auto o = ownerBounds.getPosition();
    const auto w = windowSize.x;
    const auto h = windowSize.y;
    const auto& d = ownerDisplay;

    // The owner's distance from its display's left edge.
    const auto relX = o.x - d.getX();
    int x;

    // Picks the side with more room. On a 1920-wide display at x 0, an 800-wide owner at x 100 has
    // 1020 pixels to its right against 100 to its left, so a 400-wide window goes to x 100 + 800 +
    // 15 = 915.
    if (d.getWidth() - ownerBounds.getWidth() - relX < relX)
    {
        // On the left, the window goes 25 pixels left of the owner only when its width plus 15
        // fits there; otherwise it goes to the display's left edge.
        x = relX >= w + 15 ? o.x - w - 25 : d.getX();
    }
    else
    {
        x = o.x + ownerBounds.getWidth() + 15;

        if (x + w > d.getRight())
            x = d.getRight() - 2 * border.getLeft() - w;
    }

    auto y = o.y + ownerBounds.getHeight() / 2 - h / 2;

    // The owner's display is checked last, so its edges win where the two areas disagree.
    for (const auto& area : { userArea, ownerDisplay })
    {
        if (y < area.getY())
            y = area.getY();
        else if (y + h > area.getBottom())
            y = area.getBottom() - 2 * border.getTop() - h;
    }

    return { x, y };
}
