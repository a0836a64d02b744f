// Renders every control that NorlixLookAndFeel draws, in its states, and every
// embedded image, to PNG files for a reviewer to look at.
//
// Usage: LinveroLookAndFeelGallery [output-folder]   (default: ./lookandfeel-gallery)

#include "support/GallerySupport.h"
#include "support/HeadlessDisplay.h"
#include "editor/lookandfeel/NorlixLookAndFeel.h"

#include <LinveroBinaryData.h>

#include <functional>


namespace
{
/** A page of captioned cells, laid out in rows. */
class Sheet
{
public:
    // Cells are only recorded here; nothing is laid out or drawn until render is called.
    explicit Sheet (juce::String pageTitle, int pageWidth = 1000)
        : title (std::move (pageTitle)), width (pageWidth)
    {
    }

    using Painter = std::function<void (juce::Graphics&)>;

    // The painter draws in the cell's own coordinates, with 0,0 at its top-left, and is clipped to
    // w by h; it runs again on every render.
    void add (const juce::String& caption, int w, int h, Painter painter)
    {
        cells.push_back ({ caption, w, h, std::move (painter) });
    }

    // A cell with width -1 acts as a row-break marker; layout consumes it and never places or
    // paints it.
    void newRow()
    {
        cells.push_back ({ {}, -1, 0, {} });
    }

    // Lays the cells out, grows the page to fit the lowest cell, then draws the title, each
    // caption and each painter in turn.
    juce::Image render() const
    {
        const auto positions = layout();
        // The page is never shorter than the 40 px title band; each placed cell raises it to its
        // bottom edge plus one margin.
        auto height = 40;

        for (const auto& p : positions)
            height = juce::jmax (height, p.area.getBottom() + margin);

        // The final argument clears the new image before painting.
        juce::Image page (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (page);
            g.fillAll (juce::Colour (0xff0e0e0e));
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (18.0f, juce::Font::bold));
            g.drawText (title, margin, 8, width - 2 * margin, 24, juce::Justification::centredLeft);

            for (const auto& p : positions)
            {
                g.setColour (juce::Colour (0xff9a9a9a));
                g.setFont (12.0f);
                // The caption sits in the strip just above the cell and is at least 120 px wide,
                // matching the minimum column advance in layout, so narrow cells still get
                // readable captions.
                g.drawText (p.cell->caption, p.area.getX(), p.area.getY() - captionHeight, juce::jmax (p.area.getWidth(), 120), captionHeight,
                            juce::Justification::centredLeft, true);

                // The caption is drawn before this save state, so it is not clipped to the cell;
                // the clip and origin set next are undone when the state goes out of scope at the
                // end of each iteration.
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (p.area);
                // Moving the origin to the cell's corner is what lets each painter draw from 0,0.
                g.setOrigin (p.area.getPosition());
                p.cell->painter (g);
            }
        }

        return page;
    }

private:
    // Stored by value in the cells vector; w is -1 for a row-break marker.
    struct Cell
    {
        juce::String caption;
        int w, h;
        Painter painter;
    };

    // The cell pointer points into the cells vector, so a Placed list is only valid until cells
    // changes; render builds and uses it within one call.
    struct Placed
    {
        const Cell* cell;
        juce::Rectangle<int> area;
    };

    // Places cells left to right and wraps to a new row when the next cell would overrun the right
    // margin. With the default width of 1000, 182 px cells start at x 16, 214, 412 and 610; the
    // next one would end at 990, past 984, so it wraps and a row holds four.
    std::vector<Placed> layout() const
    {
        std::vector<Placed> placed;
        auto x = margin;
        // The first row starts below the 40 px title band plus one caption strip.
        auto y = 40 + captionHeight;
        auto rowHeight = 0;

        for (const auto& cell : cells)
        {
            // The x > margin test lets a cell wider than the page still be placed at the start of
            // a row instead of wrapping forever.
            if (cell.w < 0 || (x + cell.w > width - margin && x > margin))
            {
                x = margin;
                // Each row advance adds the tallest cell of the row just finished, plus room for
                // the next row's captions and a margin.
                y += rowHeight + captionHeight + margin;
                rowHeight = 0;

                // A row-break marker has already moved to the next row, so it is skipped instead
                // of being placed.
                if (cell.w < 0)
                    continue;
            }

            placed.push_back ({ &cell, { x, y, cell.w, cell.h } });
            // Columns advance by at least 120 px so that captions of narrow cells do not overlap.
            x += juce::jmax (cell.w, 120) + margin;
            rowHeight = juce::jmax (rowHeight, cell.h);
        }

        return placed;
    }

    // Used for both the gaps between cells and the page border.
    static constexpr int margin = 16;
    // Height of the caption strip reserved above every row.
    static constexpr int captionHeight = 16;

    juce::String title;
    int width;
    std::vector<Cell> cells;
};

void paintComponent (juce::Graphics& g, juce::Component& c)
{
    // Paints the component and its children straight into the given context, so controls that are
    // never shown on screen can still be drawn.
    c.paintEntireComponent (g, false);
}

juce::Image embedded (const char* data, int size)
{
    // Goes through JUCE's image cache, so repeated requests for the same resource data reuse the
    // decoded image.
    return juce::ImageCache::getFromMemory (data, size);
}

//==============================================================================
Sheet buttonsPage (NorlixLookAndFeel& lf)
{
    Sheet sheet ("Text buttons, drawable buttons, window buttons");

    struct State
    {
        const char* name;
        juce::Button::ButtonState state;
        bool enabled;
    };

    const State states[] = {
        { "normal", juce::Button::buttonNormal, true },
        { "hovered", juce::Button::buttonOver, true },
        { "pressed", juce::Button::buttonDown, true },
        { "disabled", juce::Button::buttonNormal, false },
    };

    for (const auto& s : states)
    {
        // The state is captured by value and the button is built inside the painter, so each
        // render draws a fresh component that lives only for that call.
        sheet.add (juce::String ("TextButton, ") + s.name, 182, 32, [s] (juce::Graphics& g)
                   {
                       juce::TextButton button ("Reset Loudness");
                       button.setBounds (0, 0, 182, 32);
                       button.setEnabled (s.enabled);
                       // The state is set after setEnabled so that the disabled case is drawn as a
                       // normal-state button that is disabled.
                       button.setState (s.state);
                       paintComponent (g, button);
                   });
    }

    sheet.newRow();

    for (const auto on : { false, true })
    {
        for (const auto enabled : { true, false })
        {
            sheet.add (juce::String ("DrawableButton, image above text") + (on ? ", on" : "") + (enabled ? "" : ", disabled"), 80, 64,
                       [on, enabled] (juce::Graphics& g)
                       {
                           juce::DrawableButton button ("Folder", juce::DrawableButton::ImageAboveTextLabel);
                           juce::DrawablePath icon;
                           juce::Path p;
                           p.addRoundedRectangle (0.0f, 0.0f, 40.0f, 30.0f, 4.0f);
                           icon.setPath (p);
                           icon.setFill (juce::Colour (0xff8fc6ff));
                           button.setImages (&icon);
                           button.setColour (juce::DrawableButton::textColourId, juce::Colours::white);
                           button.setColour (juce::DrawableButton::textColourOnId, juce::Colour (0xff8fc6ff));
                           button.setClickingTogglesState (true);
                           // Sending no notification sets the toggle state without running any
                           // listeners.
                           button.setToggleState (on, juce::dontSendNotification);
                           button.setEnabled (enabled);
                           button.setBounds (0, 0, 80, 64);
                           paintComponent (g, button);
                       });
        }
    }

    sheet.newRow();

    // The cast to int matches the int parameter of createDocumentWindowButton and lets both values
    // share one initializer list.
    for (const auto type : { (int) juce::DocumentWindow::closeButton, (int) juce::DocumentWindow::minimiseButton })
    {
        for (const auto& s : states)
        {
            // Window buttons are shown only in their three enabled states, giving six cells for
            // the two button types.
            if (! s.enabled)
                continue;

            sheet.add (juce::String (type == juce::DocumentWindow::closeButton ? "close, " : "minimise, ") + s.name, 42, 50,
                       [&lf, type, s] (juce::Graphics& g)
                       {
                           g.fillAll (juce::Colour (0xff303030));
                           // The look-and-feel returns a new button that the caller owns, so it is
                           // held in a unique_ptr and deleted when the painter returns.
                           std::unique_ptr<juce::Button> button (lf.createDocumentWindowButton (type));
                           button->setBounds (0, 0, 42, 50);
                           button->setState (s.state);
                           paintComponent (g, *button);
                       });
        }
    }

    sheet.add ("file browser go-up button", 40, 40, [&lf] (juce::Graphics& g)
               {
                   std::unique_ptr<juce::Button> button (lf.createFileBrowserGoUpButton());
                   button->setBounds (0, 0, 40, 40);
                   paintComponent (g, *button);
               });

    return sheet;
}

Sheet togglesPage()
{
    Sheet sheet ("Toggle buttons and tick boxes");

    struct State
    {
        const char* name;
        bool ticked, enabled;
        juce::Button::ButtonState state;
    };

    const State states[] = {
        { "off", false, true, juce::Button::buttonNormal },
        { "on", true, true, juce::Button::buttonNormal },
        { "hovered", false, true, juce::Button::buttonOver },
        { "pressed", false, true, juce::Button::buttonDown },
        { "disabled", false, false, juce::Button::buttonNormal },
        { "disabled, on", true, false, juce::Button::buttonNormal },
    };

    for (const auto radio : { false, true })
    {
        for (const auto& s : states)
        {
            // Six 182 px states fit four to a row, so each variant wraps onto a second row before
            // the explicit newRow.
            sheet.add (juce::String (radio ? "radio, " : "toggle, ") + s.name, 182, 32, [radio, s] (juce::Graphics& g)
                       {
                           juce::ToggleButton button (radio ? "Radio choice" : "Follow DAW transport");
                           // Only the radio variant gets a non-zero radio group id; 0 means the
                           // button belongs to no group.
                           button.setRadioGroupId (radio ? 1 : 0);
                           button.setToggleState (s.ticked, juce::dontSendNotification);
                           button.setEnabled (s.enabled);
                           button.setBounds (0, 0, 182, 32);
                           button.setState (s.state);
                           paintComponent (g, button);
                       });
        }

        sheet.newRow();
    }

    for (const auto ticked : { false, true })
    {
        // A 24 by 24 button with no text shows the tick box on its own.
        sheet.add (juce::String ("no text, ") + (ticked ? "on" : "off"), 24, 24, [ticked] (juce::Graphics& g)
                   {
                       juce::ToggleButton button;
                       button.setToggleState (ticked, juce::dontSendNotification);
                       button.setBounds (0, 0, 24, 24);
                       paintComponent (g, button);
                   });
    }

    return sheet;
}

Sheet textPage (NorlixLookAndFeel& lf)
{
    Sheet sheet ("Labels, text editors, combo boxes, pop-up menus, tooltips");

    struct LabelCase
    {
        const char* name;
        bool editable, enabled;
    };

    for (const auto& c : { LabelCase { "label", false, true }, LabelCase { "editable label", true, true },
                           LabelCase { "label, disabled", false, false }, LabelCase { "editable label, disabled", true, false } })
    {
        sheet.add (c.name, 182, 26, [c] (juce::Graphics& g)
                   {
                       juce::Label label ({}, "Input 1 + 2");
                       // The editable flag is passed for both single-click and double-click
                       // editing.
                       label.setEditable (c.editable, c.editable);
                       label.setEnabled (c.enabled);
                       label.setBounds (0, 0, 182, 26);
                       paintComponent (g, label);
                   });
    }

    sheet.newRow();

    struct EditorCase
    {
        const char* name;
        bool readOnly, enabled;
    };

    for (const auto& c : { EditorCase { "text editor", false, true }, EditorCase { "text editor, read-only", true, true },
                           EditorCase { "text editor, disabled", false, false } })
    {
        sheet.add (c.name, 182, 26, [c] (juce::Graphics& g)
                   {
                       juce::TextEditor editor;
                       editor.setText ("Norlix Linvero");
                       editor.setReadOnly (c.readOnly);
                       editor.setEnabled (c.enabled);
                       editor.setBounds (0, 0, 182, 26);
                       paintComponent (g, editor);
                   });
    }

    sheet.newRow();

    for (const auto enabled : { true, false })
    {
        sheet.add (enabled ? "combo box" : "combo box, disabled", 182, 26, [enabled] (juce::Graphics& g)
                   {
                       juce::ComboBox box;
                       box.addItem ("Input 3", 1);
                       box.addItem ("Input 4", 2);
                       box.setSelectedId (1, juce::dontSendNotification);
                       box.setEnabled (enabled);
                       box.setBounds (0, 0, 182, 26);
                       paintComponent (g, box);
                   });
    }

    sheet.add ("pop-up menu", 160, 84, [&lf] (juce::Graphics& g)
               {
                   // The menu is drawn through the look-and-feel calls directly instead of opening
                   // a real pop-up window.
                   lf.drawPopupMenuBackground (g, 160, 84);
                   const char* items[] = { "Input 1", "Input 2", "Input 3" };

                   for (int i = 0; i < 3; ++i)
                   {
                       juce::Graphics::ScopedSaveState state (g);
                       // Items start 4 px down and step 25 px, so the three rows span 4 to 79 and
                       // fit inside the 84 px cell.
                       g.setOrigin (0, 4 + 25 * i);
                       // In order the flags are: not a separator, active, highlighted for the
                       // second item, ticked for the first item, no submenu; there is no shortcut
                       // text, icon or text colour.
                       lf.drawPopupMenuItem (g, { 2, 0, 156, 25 }, false, true, i == 1, i == 0, false,
                                             items[i], {}, nullptr, nullptr);
                   }
               });

    sheet.newRow();

    const juce::String tip ("Click to route the track's audio to the metering device.");
    // The size is computed once, outside the painter, so the cell can be sized to the tooltip; the
    // 2000 by 2000 parent area is large enough that the bounds are not squeezed.
    const auto bounds = lf.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 2000, 2000 });
    sheet.add ("tooltip", bounds.getWidth(), bounds.getHeight(), [&lf, tip, bounds] (juce::Graphics& g)
               { lf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight()); });

    return sheet;
}

Sheet tabsPage (NorlixLookAndFeel& lf)
{
    Sheet sheet ("Tabs");

    struct State
    {
        const char* name;
        bool over, down, enabled;
    };

    const State states[] = {
        { "normal", false, false, true },
        { "hovered", true, false, true },
        { "pressed", true, true, true },
        { "disabled", false, false, false },
    };

    for (const auto* name : { "System", "Audio", "Other" })
    {
        for (const auto front : { true, false })
        {
            for (const auto& s : states)
            {
                // Three names, two front states and four button states give 24 cells. At 110 px
                // each, columns advance by 136 px, so seven fit in a row and the eighth wraps
                // before the newRow.
                sheet.add (juce::String (name) + (front ? ", front, " : ", back, ") + s.name, 110, 33,
                           [&lf, name, front, s] (juce::Graphics& g)
                           {
                               juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
                               // A front tab gets selectedTabColour and a back tab a fixed colour,
                               // matching the two tabs of the tabbed component at the end of this
                               // page.
                               bar.addTab (name, front ? selectedTabColour : juce::Colour (0xff787878), -1);
                               bar.setBounds (0, 0, 110, 33);
                               auto* button = bar.getTabButton (0);
                               // The tab button is sized again after the bar so that it fills the
                               // whole cell, whatever size the bar's own layout gave it.
                               button->setBounds (0, 0, 110, 33);
                               button->setToggleState (front, juce::dontSendNotification);
                               button->setEnabled (s.enabled);
                               g.fillAll (juce::Colour (0xff232323));
                               // The over and down flags go straight to drawTabButton instead of
                               // coming from the button's state.
                               lf.drawTabButton (*button, g, s.over, s.down);
                           });
            }
        }

        sheet.newRow();
    }

    sheet.add ("tabbed component, tab depth 33", 372, 140, [] (juce::Graphics& g)
               {
                   g.fillAll (juce::Colour (0xff232323));
                   juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
                   tabs.setTabBarDepth (33);
                   // A minimum scale factor of 1.0 stops the bar from shrinking its tabs.
                   tabs.getTabbedButtonBar().setMinimumTabScaleFactor (1.0);
                   // A fully transparent outline colour hides the border around the content area.
                   tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));
                   // The true argument makes the tabbed component delete these content components
                   // itself.
                   tabs.addTab ("System", selectedTabColour, new juce::Component(), true);
                   tabs.addTab ("Audio", juce::Colour (0xff787878), new juce::Component(), true);
                   tabs.setBounds (0, 0, 372, 140);
                   paintComponent (g, tabs);
               });

    return sheet;
}

Sheet scrollbarsPage (NorlixLookAndFeel& lf)
{
    Sheet sheet ("Scroll bars");

    for (const auto vertical : { true, false })
    {
        for (const auto pressed : { false, true })
        {
            const auto w = vertical ? 18 : 240;
            const auto h = vertical ? 240 : 18;

            sheet.add (juce::String (vertical ? "vertical" : "horizontal") + (pressed ? ", thumb pressed" : ""), w, h,
                       [&lf, vertical, pressed, w, h] (juce::Graphics& g)
                       {
                           juce::ScrollBar bar (vertical);
                           bar.setRangeLimits (0.0, 100.0);
                           // The range starts at 30 and has size 25, so the thumb covers a quarter
                           // of the track.
                           bar.setCurrentRange (30.0, 25.0);
                           bar.setBounds (0, 0, w, h);

                           // A pressed thumb cannot be set on the component, so that case calls
                           // drawScrollbar directly instead.
                           if (! pressed)
                           {
                               paintComponent (g, bar);
                               return;
                           }

                           const auto length = vertical ? h : w;
                           const auto buttonSize = lf.getScrollbarButtonSize (bar);
                           // The track runs between the two end buttons: it is offset by
                           // buttonSize along the bar's length and shortened by two button sizes.
                           // The thumb starts 60 px past the offset and is 50 px long; both the
                           // mouse-over and mouse-down flags are true.
                           lf.drawScrollbar (g, bar, vertical ? 0 : buttonSize, vertical ? buttonSize : 0,
                                             vertical ? w : length - 2 * buttonSize, vertical ? length - 2 * buttonSize : h,
                                             vertical, buttonSize + 60, 50, true, true);
                       });
        }
    }

    // Each of the four button directions is drawn in a separate 16 px cell.
    for (int direction = 0; direction < 4; ++direction)
    {
        sheet.add ("button, direction " + juce::String (direction), 16, 16, [&lf, direction] (juce::Graphics& g)
                   {
                       juce::ScrollBar bar (true);
                       g.fillAll (juce::Colour (0xff1d1d1d));
                       lf.drawScrollbarButton (g, bar, 16, 16, direction, true, false, false);
                   });
    }

    return sheet;
}

Sheet slidersPage()
{
    Sheet sheet ("Linear sliders");

    struct SliderCase
    {
        const char* name;
        juce::Slider::SliderStyle style;
        int w, h;
        double minimum, maximum, interval, value;
        const char* suffix;
        bool enabled;
    };

    const SliderCase cases[] = {
        { "discrete, 400 wide (step 44)", juce::Slider::LinearHorizontal, 400, 60, 1, 10, 1, 4, " samples", true },
        { "fine, 100 wide (step 11), value 1", juce::Slider::LinearHorizontal, 100, 60, 1, 10, 1, 1, " samples", true },
        { "fine, value 2", juce::Slider::LinearHorizontal, 100, 60, 1, 10, 1, 2, " samples", true },
        { "continuous, dB", juce::Slider::LinearHorizontal, 240, 60, -60, 0, 0, -18, " dB", true },
        { "disabled", juce::Slider::LinearHorizontal, 240, 60, -60, 0, 0, -18, " dB", false },
        { "vertical", juce::Slider::LinearVertical, 60, 160, 0, 10, 1, 3, "", true },
        { "bar", juce::Slider::LinearBar, 200, 24, 0, 100, 0, 35, "", true },
        { "bar, disabled", juce::Slider::LinearBar, 200, 24, 0, 100, 0, 35, "", false },
        { "vertical bar", juce::Slider::LinearBarVertical, 24, 160, 0, 100, 0, 70, "", true },
    };

    for (const auto& c : cases)
    {
        sheet.add (c.name, c.w, c.h, [c] (juce::Graphics& g)
                   {
                       juce::Slider slider (c.style, juce::Slider::NoTextBox);
                       slider.setRange (c.minimum, c.maximum, c.interval);
                       slider.setValue (c.value, juce::dontSendNotification);
                       slider.setTextValueSuffix (c.suffix);
                       slider.setEnabled (c.enabled);
                       slider.setBounds (0, 0, c.w, c.h);
                       g.setFont (13.0f);
                       paintComponent (g, slider);
                   });
    }

    return sheet;
}

Sheet tablesAndTreesPage (NorlixLookAndFeel& lf)
{
    Sheet sheet ("Table headers and tree views");

    for (const auto stretch : { false, true })
    {
        sheet.add (stretch ? "table header, stretch to fit" : "table header, sorted by the first column", 420, 28, [stretch] (juce::Graphics& g)
                   {
                       juce::TableHeaderComponent header;
                       header.addColumn ("L_eq^x dB", 1, 140);
                       header.addColumn ("A^2", 2, 100);
                       header.addColumn ("Channel", 3, 180);
                       // Column 1 is marked as the sort column, with the second argument choosing
                       // forwards order.
                       header.setSortColumnId (1, true);
                       header.setBounds (0, 0, 420, 28);
                       header.setStretchToFitActive (stretch);
                       paintComponent (g, header);
                   });
    }

    sheet.newRow();

    for (const auto background : { juce::Colour (0xff1d1d1b), juce::Colours::white })
    {
        for (const auto open : { false, true })
        {
            // Each open or closed box is drawn on both backgrounds, and the same colour is passed
            // to the drawing call as the background.
            sheet.add (juce::String (open ? "open" : "closed") + (background == juce::Colours::white ? ", on white" : ", on dark"), 24, 24,
                       [&lf, background, open] (juce::Graphics& g)
                       {
                           g.fillAll (background);
                           lf.drawTreeviewPlusMinusBox (g, { 0.0f, 0.0f, 24.0f, 24.0f }, background, open, false);
                       });
        }
    }

    return sheet;
}

Sheet progressAndAlertsPage (NorlixLookAndFeel& lf)
{
    Sheet sheet ("Progress bars and alert boxes");

    for (const auto progress : { 0.0, 0.4, 1.0 })
    {
        sheet.add ("progress " + juce::String (progress, 1), 240, 24, [progress] (juce::Graphics& g)
                   {
                       auto value = progress;
                       // The progress bar holds a reference to its value, so the local copy has to
                       // outlive the bar; it does, because both live until the painter returns.
                       juce::ProgressBar bar (value);
                       bar.setBounds (0, 0, 240, 24);
                       bar.setPercentageDisplay (true);
                       g.fillAll (juce::Colour (0xff303030));
                       // The bar is drawn through drawProgressBar with the progress and percentage
                       // text passed in directly, instead of relying on the value the component
                       // would show when painted.
                       bar.getLookAndFeel().drawProgressBar (g, bar, 240, 24, progress, juce::String (juce::roundToInt (progress * 100)) + "%");
                   });
    }

    sheet.newRow();

    // An alert window needs a native window; without a display only the icons are shown.
    const auto haveDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

    for (const auto type : { juce::MessageBoxIconType::QuestionIcon, juce::MessageBoxIconType::WarningIcon,
                             juce::MessageBoxIconType::InfoIcon, juce::MessageBoxIconType::NoIcon })
    {
        // The caption numbers the icon type by its enum value, since there is no name for it here.
        sheet.add ("alert box, icon type " + juce::String ((int) type), 380, 110, [&lf, type, haveDisplay] (juce::Graphics& g)
                   {
                       // Without a display, the cell is just filled so that the layout of the page
                       // stays the same.
                       if (! haveDisplay)
                       {
                           g.fillAll (juce::Colour (0xffededed));
                           return;
                       }

                       juce::AlertWindow alert ("New version", {}, type);
                       alert.setBounds (0, 0, 380, 110);

                       juce::AttributedString text;
                       text.append ("A newer version of Norlix Linvero is available. Click the link below to reach the download page.",
                                    lf.getAlertWindowMessageFont(), juce::Colours::black);
                       juce::TextLayout layout;
                       // Wraps the message to 280 px with balanced line lengths before the layout
                       // is passed to drawAlertBox.
                       layout.createLayoutWithBalancedLineLengths (text, 280.0f);

                       // The text area is inset 10 px on every side of the 380 by 110 cell.
                       lf.drawAlertBox (g, alert, { 10, 10, 360, 90 }, layout);
                   });
    }

    return sheet;
}

Sheet imagesPage()
{
    Sheet sheet ("Embedded images (device and settings buttons also at 3x)");

    struct Entry
    {
        const char* name;
        const char* data;
        int size;
    };

#define LINVERO_ENTRY(name) Entry { #name, LinveroBinaryData::name##_png, LinveroBinaryData::name##_pngSize }

    const Entry buttons[] = {
        LINVERO_ENTRY (device_no_device_normal), LINVERO_ENTRY (device_no_device_over), LINVERO_ENTRY (device_no_device_down),
        LINVERO_ENTRY (device_format_not_supported), LINVERO_ENTRY (device_routing_off_normal), LINVERO_ENTRY (device_routing_off_over),
        LINVERO_ENTRY (device_routing_off_down), LINVERO_ENTRY (device_routing_on_normal), LINVERO_ENTRY (device_routing_on_over),
        LINVERO_ENTRY (device_routing_on_down), LINVERO_ENTRY (device_busy), LINVERO_ENTRY (settings_normal),
        LINVERO_ENTRY (settings_over), LINVERO_ENTRY (settings_down),
    };

    const Entry others[] = {
        LINVERO_ENTRY (tab_system_normal), LINVERO_ENTRY (tab_system_over), LINVERO_ENTRY (tab_system_down),
        LINVERO_ENTRY (tab_audio_normal), LINVERO_ENTRY (tab_audio_over), LINVERO_ENTRY (tab_audio_down),
        LINVERO_ENTRY (window_close), LINVERO_ENTRY (window_minimise), LINVERO_ENTRY (logo), LINVERO_ENTRY (bottom_line),
        LINVERO_ENTRY (progress_tile), LINVERO_ENTRY (alert_question), LINVERO_ENTRY (alert_warning), LINVERO_ENTRY (alert_info),
        LINVERO_ENTRY (frame_small_portrait), LINVERO_ENTRY (menu_frame), LINVERO_ENTRY (frame_small_landscape),
        LINVERO_ENTRY (frame_large_portrait), LINVERO_ENTRY (frame_large_landscape),
    };

#undef LINVERO_ENTRY

    for (const auto& e : buttons)
    {
        // Each 123 by 164 cell shows the 41 px image at its real size, with a 3x copy of 123 by
        // 123 directly below it, so 41 + 123 = 164.
        sheet.add (e.name, 123, 164, [e] (juce::Graphics& g)
                   {
                       const auto image = embedded (e.data, e.size);
                       g.drawImageAt (image, 0, 0);
                       // Low-quality resampling keeps pixel edges sharp, so that single pixels are
                       // easy to see in the enlarged copy.
                       g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                       g.drawImage (image, 0, 41, 123, 123, 0, 0, 41, 41);
                   });
    }

    sheet.newRow();

    for (const auto& e : others)
    {
        // The image is decoded once at build time so that the cell can be sized to it and the
        // caption can include its size.
        const auto image = embedded (e.data, e.size);
        // The alert and progress images are drawn on a filled backdrop rather than straight onto
        // the page.
        const auto onLight = juce::String (e.name).startsWith ("alert") || juce::String (e.name).startsWith ("progress");

        sheet.add (juce::String (e.name) + " " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()),
                   image.getWidth(), image.getHeight(), [image, onLight] (juce::Graphics& g)
                   {
                       if (onLight)
                           g.fillAll (juce::Colour (0xffededed));

                       g.drawImageAt (image, 0, 0);
                   });
    }

    return sheet;
}
} // namespace

int main (int argc, char** argv)
{
    // The alert boxes are drawn with a JUCE AlertWindow, which goes on the desktop when built.
    testing_support::prepareHeadlessDisplay();

    // The callback's return value is the number of pages that could not be written; the handling
    // of the output folder and of that count is left to runGallery.
    return testing_support::runGallery (argc, argv, [] (const juce::File& folder)
    {
        auto lookAndFeel = std::make_unique<NorlixLookAndFeel>();
        // The look-and-feel becomes the default before any page is built or rendered, because the
        // components created inside the painters pick up the default look-and-feel when they
        // paint.
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

        struct Page
        {
            const char* fileName;
            Sheet sheet;
        };

        std::vector<Page> pages;
        pages.push_back ({ "buttons.png", buttonsPage (*lookAndFeel) });
        pages.push_back ({ "toggles.png", togglesPage() });
        pages.push_back ({ "text-and-menus.png", textPage (*lookAndFeel) });
        pages.push_back ({ "tabs.png", tabsPage (*lookAndFeel) });
        pages.push_back ({ "scrollbars.png", scrollbarsPage (*lookAndFeel) });
        pages.push_back ({ "sliders.png", slidersPage() });
        pages.push_back ({ "tables-and-trees.png", tablesAndTreesPage (*lookAndFeel) });
        pages.push_back ({ "progress-and-alerts.png", progressAndAlertsPage (*lookAndFeel) });
        pages.push_back ({ "images.png", imagesPage() });

        auto failures = 0;

        for (const auto& page : pages)
            if (! testing_support::writeGalleryImage (page.sheet.render(), folder.getChildFile (page.fileName)))
                ++failures;

        // The painters hold references to the look-and-feel, so the pages are cleared first. The
        // default look-and-feel is then unset before the object is destroyed, so that nothing
        // still uses it.
        pages.clear();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();

        return failures;
    });
}
