/*
 * Keeps the accordion's head and panel pairs in fixed slots, filled in order by addPanel, and
 * turns clicks on the heads into open and closed states. A press first passes through mouseDown,
 * which records whether it hit a head's toggle zone. The head's click then reaches buttonClicked,
 * which either flips that panel or opens it alone. updatePanelHeights turns those states into each
 * panel's height, colour and positions, and layoutPanels applies them, animated after a click and
 * immediately otherwise. Panels must have computed their content heights (resizePanels) before
 * heights are assigned.
 */
#include "MenuTabBase.h"

#include "editor/lookandfeel/NorlixLookAndFeel.h"

MenuTabBase::MenuTabBase()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    addMouseListener (this, true);
}

MenuTabBase::~MenuTabBase()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    for (int i = 0; i < numPanels; ++i)
    {
        panels[(size_t) i].reset();
        heads[(size_t) i].reset();
    }
}

PanelHead* MenuTabBase::getHead (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, maxPanels) ? heads[(size_t) index].get() : nullptr;
}

MenuPanelComponentBase* MenuTabBase::getPanel (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, maxPanels) ? panels[(size_t) index].get() : nullptr;
}

int MenuTabBase::addPanel (const juce::String& captionKey, std::unique_ptr<MenuPanelComponentBase> panel)
{
    // A full tab or a null panel leaves every slot untouched and asserts in debug builds.
    if (numPanels >= maxPanels || panel == nullptr)
    {
        jassertfalse;
        return -1;
    }

    const auto index = (size_t) numPanels;

    heads[index] = std::make_unique<PanelHead> (captionKey);
    addAndMakeVisible (*heads[index]);
    // The tab hears each head's clicks through buttonClicked.
    heads[index]->addListener (this);

    panels[index] = std::move (panel);
    addAndMakeVisible (*panels[index]);

    // Returns the slot just filled and then counts it, so the first pair gets index 0.
    return numPanels++;
}

void MenuTabBase::openAllPanels()
{
    // Content heights must be current before updatePanelHeights copies them into the visible
    // heights.
    resizePanels();

    for (int i = 0; i < numPanels; ++i)
        heads[(size_t) i]->setExpanded (true);

    updatePanelHeights (false);
    updateTexts();
}

void MenuTabBase::mouseDown (const juce::MouseEvent& event)
{
    toggleClick = false;

    for (int i = 0; i < numPanels; ++i)
    {
        auto* head = heads[(size_t) i].get();

        // With a head 300 pixels wide, a press at x 260 lies beyond 252 and marks a toggle; a
        // press at x 100 does not.
        if (event.eventComponent == head
            && juce::roundToInt (event.position.x) > head->getWidth() - toggleZoneWidth)
            toggleClick = true;
    }
}

void MenuTabBase::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff141414));
}

void MenuTabBase::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < numPanels; ++i)
    {
        auto* head = heads[(size_t) i].get();

        if (button != head)
            continue;

        if (toggleClick)
            head->setExpanded (! head->isExpanded());
        else
            expandPanel (i);

        // A click without a press before it (from the keyboard) opens rather than flips.
        toggleClick = false;
        updatePanelHeights (true);
        return;
    }
}

void MenuTabBase::expandPanel (int index)
{
    // Closes every head first, so only the requested one ends up open; an index out of range
    // leaves them all closed.
    for (int i = 0; i < numPanels; ++i)
        heads[(size_t) i]->setExpanded (false);

    if (auto* head = getHead (index))
        head->setExpanded (true);
}

void MenuTabBase::resizePanels()
{
    for (int i = 0; i < numPanels; ++i)
        panels[(size_t) i]->resized();
}

void MenuTabBase::updatePanelHeights (bool animate)
{
    for (int i = 0; i < numPanels; ++i)
    {
        auto& head = *heads[(size_t) i];
        auto& panel = *panels[(size_t) i];

        if (head.isExpanded())
        {
            panel.setVisibleHeight (panel.getContentHeight());
            panel.setPanelColour (panelHighlightColour);
            head.setTextColour (juce::Colour (0xffffffff));
        }
        else
        {
            panel.setVisibleHeight (0);
            panel.setPanelColour (juce::Colour (0xff212121));
            head.setTextColour (juce::Colour (0xffcccccc));
        }

        head.repaint();
        panel.repaint();
    }

    // Each head sits below the previous panel plus a gap. With head height 40 and gap 5, an open
    // first panel of 100 with its head at 0 puts the second head at 0 + 100 - 3 + 5 + 40 = 142; a
    // closed one puts it at 45. The first head's top is left as it is.
    for (int i = 1; i < numPanels; ++i)
    {
        const auto& previous = *panels[(size_t) i - 1];
        const auto overlap = heads[(size_t) i - 1]->isExpanded() ? 3 : 0;
        panels[(size_t) i]->setHeadTop (previous.getHeadTop() + previous.getVisibleHeight() - overlap + headGap + headHeight);
    }

    for (int i = 0; i < numPanels; ++i)
    {
        auto& panel = *panels[(size_t) i];
        // Each panel starts 3 pixels above the bottom of its head, and the overlap subtracted
        // above makes up for this.
        panel.setPanelTop (panel.getHeadTop() + headHeight - 3);
    }

    layoutPanels (animate);
}

void MenuTabBase::layoutPanels (bool animate)
{
    if (numPanels <= 0)
        return;

    const auto& last = *panels[(size_t) numPanels - 1];
    // The tab's full height is the last head's top plus that head's height and its panel's visible
    // height.
    const auto total = headHeight + last.getVisibleHeight() + last.getHeadTop();

    if (auto* holder = getParentComponent())
    {
        if (auto* viewport = holder->getParentComponent())
        {
            // The holder's own height: without a parent JUCE would ask the displays, which a host without X lacks.
            const auto parentHeight = holder->getHeight();
            const auto needsScrollBar = parentHeight != 0 && total > parentHeight;
            // When the content is taller than the holder, 18 pixels are kept free at the right for
            // the viewport's scroll bar.
            layoutWidth = viewport->getWidth() - (needsScrollBar ? 18 : 0);
            moveComponent (*this, { getX(), getY(), layoutWidth, total }, animate);
        }
    }

    if (animate)
    {
        for (int i = 0; i < numPanels; ++i)
        {
            auto& panel = *panels[(size_t) i];
            moveComponent (*heads[(size_t) i], { 0, panel.getHeadTop(), layoutWidth, headHeight }, true);
            moveComponent (panel, { 0, panel.getPanelTop(), layoutWidth, panel.getVisibleHeight() }, true);
        }

        return;
    }

    // Without animation every slot is placed and empty ones are skipped, so the positions are
    // final at once.
    for (size_t i = 0; i < (size_t) maxPanels; ++i)
    {
        const auto headTop = panels[i] != nullptr ? panels[i]->getHeadTop() : 0;

        if (heads[i] != nullptr)
            heads[i]->setBounds (0, headTop, layoutWidth, headHeight);

        if (panels[i] != nullptr)
            panels[i]->setBounds (0, panels[i]->getPanelTop(), layoutWidth, panels[i]->getVisibleHeight());
    }
}

void MenuTabBase::moveComponent (juce::Component& component, juce::Rectangle<int> target, bool animate)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (animate)
    {
        // Moves to the target over animationMs at full opacity and without a proxy, starting from
        // rest and arriving at speed 1.5.
        animator.animateComponent (&component, target, 1.0f, animationMs, false, 0.0, 1.5);
        return;
    }

    // A movement still under way would otherwise end at its old target.
    if (animator.isAnimating (&component))
        animator.cancelAnimation (&component, false);

    component.setBounds (target);
}
