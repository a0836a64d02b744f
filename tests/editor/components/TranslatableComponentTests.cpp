/*
 * Tests the translatable component mixin and the labelled menu row built on it. TranslatableBox
 * combines a component, a tooltip client and the mixin, and counts updateTranslation calls before
 * passing on to the mixin's own. Trees of boxes show that setting a key applies the translated
 * tooltip at once. They also show that updateTranslation walks down through translatable children
 * but stops at plain components. The row tests cover the two labels made from keys, their layout,
 * quiet retranslation, passing keys to translatable children, and deleting every child.
 */
#include "editor/EditorTestSupport.h"
#include "editor/components/LabeledMenuComponent.h"
#include "editor/components/TranslatableComponent.h"

using namespace editor_testing;

namespace
{
/** A translatable component in the shape of the settings panels' rows. */
class TranslatableBox : public juce::Component,
                        public juce::SettableTooltipClient,
                        public TranslatableComponent<TranslatableBox*>
{
public:
    // Gives the mixin this object as the component it works on.
    TranslatableBox() : TranslatableComponent<TranslatableBox*> (this) {}

    void updateTranslation() override
    {
        ++updates;
        // Calls the mixin's version too, so the tooltip and any translatable children are still
        // updated.
        TranslatableComponent<TranslatableBox*>::updateTranslation();
    }

    int updates = 0;
};

/** A child that records its own deletion. */
struct DeletionWitness : public juce::Component
{
    explicit DeletionWitness (bool& flagToSet) : flag (flagToSet) {}
    ~DeletionWitness() override { flag = true; }
    // Refers to a flag that must outlive the witness, since the destructor writes to it.
    bool& flag;
};

struct TextChangeCounter : public juce::Label::Listener
{
    void labelTextChanged (juce::Label*) override { ++changes; }
    int changes = 0;
};

// The start of the tt_info tooltip in each table, compared with startsWith.
const char* const germanTooltip = "In diesem Men";
const char* const englishTooltip = "In this menu section";
} // namespace

//==============================================================================
TEST (TranslatableComponent, StartsWithEmptyKeyAndTooltip)
{
    TranslatableBox box;
    EXPECT_EQ (box.getTranslationKey(), "");

    box.setTooltip ("something");
    box.applyTooltip();
    // With an empty key, applyTooltip replaces a tooltip set directly with an empty one.
    EXPECT_EQ (box.getTooltip(), "");
}

TEST (TranslatableComponent, SetTranslationKeyAppliesTooltipWithoutDescending)
{
    ScopedInterfaceTexts texts ("en-US");
    TranslatableBox parent, child;
    parent.addChildComponent (child);

    parent.setTranslationKey ("tt_info");
    EXPECT_EQ (parent.getTranslationKey(), "tt_info");
    EXPECT_TRUE (parent.getTooltip().startsWith (englishTooltip));
    EXPECT_EQ (child.getTranslationKey(), "");
    // Setting a key on the parent neither copies the key to children nor calls their
    // updateTranslation.
    EXPECT_EQ (child.updates, 0);

    parent.setTranslationKey ("not a key");
    // A key with no entry shows itself as the tooltip.
    EXPECT_EQ (parent.getTooltip(), "not a key");
}

TEST (TranslatableComponent, UpdateReachesTranslatableChainsOnly)
{
    ScopedInterfaceTexts texts ("en-US");

    // root -> [ plain -> [ hidden ], first -> [ grandchild ], second ]
    TranslatableBox root, hidden, first, grandchild, second;
    juce::Component plain;
    root.addChildComponent (plain);
    plain.addChildComponent (hidden);
    root.addChildComponent (first);
    first.addChildComponent (grandchild);
    root.addChildComponent (second);

    for (auto* box : { &root, &hidden, &first, &grandchild, &second })
        box->setTranslationKey ("tt_info");

    // Switching tables changes no tooltip by itself; updateTranslation has to be called.
    texts.use ("de-DE");
    root.updateTranslation();

    EXPECT_TRUE (root.getTooltip().startsWith (germanTooltip));
    EXPECT_TRUE (first.getTooltip().startsWith (germanTooltip));
    EXPECT_TRUE (grandchild.getTooltip().startsWith (germanTooltip));
    EXPECT_TRUE (second.getTooltip().startsWith (germanTooltip));
    // hidden sits under a plain component, so the walk never reaches it and it keeps the English
    // text.
    EXPECT_TRUE (hidden.getTooltip().startsWith (englishTooltip));

    EXPECT_EQ (first.updates, 1);
    EXPECT_EQ (grandchild.updates, 1);
    EXPECT_EQ (second.updates, 1);
    EXPECT_EQ (hidden.updates, 0);
}

//==============================================================================
TEST (LabeledMenuComponent, BuildsTwoLabelsFromKeys)
{
    ScopedInterfaceTexts texts ("de-DE");
    // The caption key has a German entry, while the value has none and is shown as it is.
    LabeledMenuComponent row ("Software version", "1.6.0");

    EXPECT_EQ (row.getName(), "");
    EXPECT_EQ (row.getTooltip(), "");
    EXPECT_EQ (row.getTranslationKey(), "");
    ASSERT_EQ (row.getNumChildComponents(), 2);

    struct Expected
    {
        const char* key;
        const char* text;
    };

    const Expected expected[] = { { "Software version", "Software-Version" }, { "1.6.0", "1.6.0" } };

    for (int i = 0; i < 2; ++i)
    {
        auto* label = row.getLabel (i);
        ASSERT_NE (label, nullptr);
        // The two labels are the row's first two children, in order.
        EXPECT_EQ (row.getChildComponent (i), label);
        EXPECT_EQ (row.getLabelKey (i), expected[i].key);
        EXPECT_EQ (label->getName(), expected[i].key);
        EXPECT_EQ (label->getText(), expected[i].text);
        EXPECT_EQ (label->getJustificationType().getFlags(), juce::Justification::centredLeft);
        EXPECT_FALSE (label->isEditableOnSingleClick());
        EXPECT_FALSE (label->isEditableOnDoubleClick());
        EXPECT_FALSE (label->doesLossOfFocusDiscardChanges());
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
        EXPECT_EQ (label->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
        EXPECT_TRUE (label->isVisible());
    }

    // Indices outside 0 and 1 give null instead of failing.
    EXPECT_EQ (row.getLabel (2), nullptr);
    EXPECT_EQ (row.getLabel (-1), nullptr);
}

TEST (LabeledMenuComponent, ValuesThatAreNoKeysShowUnchanged)
{
    ScopedInterfaceTexts texts ("en-US");

    for (auto value : { "C:\\Program Files\\Common Files\\VST3\\Norlix Linvero.vst3", "20231107", "Info" })
    {
        LabeledMenuComponent row ("PlugIn path", value);
        // Paths, digit strings and a short word are all shown exactly as passed.
        EXPECT_EQ (row.getLabel (1)->getText(), value);
    }
}

TEST (LabeledMenuComponent, LayoutRowPlacesLabelsAndReturnsStep)
{
    struct Case
    {
        int y, width;
        const char* caption;
        const char* value;
    };

    const Case cases[] = { { 0, 400, "PlugIn name", "Norlix Linvero" },
                           { 48, 400, "", "" },
                           { 100, 560, "a much longer caption than fits in the row", "x" } };

    for (const auto& c : cases)
    {
        LabeledMenuComponent row (c.caption, c.value);
        // The step to the next row is 48, twelve more than the row's height of 36, whatever the
        // width or text.
        EXPECT_EQ (row.layoutRow (c.y, c.width), 48);
        EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, c.y, c.width, 36));
        EXPECT_EQ (row.getLabel (0)->getBounds(), juce::Rectangle<int> (8, 0, 160, 36));
        // The value runs from x 180 to 12 short of the right edge; for width 400 that is 208 wide.
        EXPECT_EQ (row.getLabel (1)->getBounds(), juce::Rectangle<int> (180, 0, c.width - 192, 36));
    }
}

TEST (LabeledMenuComponent, SetTranslationKeyChangesNothingOnAPlainRow)
{
    ScopedInterfaceTexts texts ("en-US");
    LabeledMenuComponent row ("Build date", "2023-11-07");

    // The row stores no key of its own and gets no tooltip, and its labels are untouched.
    row.setTranslationKey ("tt_info");

    EXPECT_EQ (row.getTranslationKey(), "");
    EXPECT_EQ (row.getTooltip(), "");
    EXPECT_EQ (row.getLabel (0)->getText(), "Build date");
    EXPECT_EQ (row.getLabel (1)->getText(), "2023-11-07");
    EXPECT_EQ (row.getLabel (0)->getTooltip(), "");
}

TEST (LabeledMenuComponent, SetTranslationKeyPassesOnToTranslatableChildren)
{
    ScopedInterfaceTexts texts ("en-US");
    LabeledMenuComponent row ("Build date", "2023-11-07");
    // Passed as a raw pointer, because the row deletes its children, as
    // DestructionDeletesEveryChild shows.
    auto* box = new TranslatableBox();
    row.addChildComponent (box);

    row.setTranslationKey ("tt_info");

    EXPECT_EQ (box->getTranslationKey(), "tt_info");
    EXPECT_TRUE (box->getTooltip().startsWith (englishTooltip));
    // The key reaches the translatable child while the row itself stays without a tooltip.
    EXPECT_EQ (row.getTooltip(), "");
}

TEST (LabeledMenuComponent, UpdateTranslationRewritesLabelsQuietly)
{
    ScopedInterfaceTexts texts ("en-US");
    LabeledMenuComponent row ("Product number", "4711");
    EXPECT_EQ (row.getLabel (0)->getText(), "Product number");

    TextChangeCounter counter;
    row.getLabel (0)->addListener (&counter);
    row.getLabel (1)->addListener (&counter);
    // The row has no key, so updateTranslation is expected to clear this tooltip.
    row.setTooltip ("left over");

    texts.use ("de-DE");
    row.updateTranslation();

    EXPECT_EQ (row.getLabel (0)->getText(), "Produkt-Nummer");
    EXPECT_EQ (row.getLabel (1)->getText(), "4711");
    EXPECT_EQ (row.getTooltip(), "");
    // Running the loop lets any posted change message arrive before the count shows that none was
    // sent.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (counter.changes, 0);

    row.getLabel (0)->removeListener (&counter);
    row.getLabel (1)->removeListener (&counter);
}

TEST (LabeledMenuComponent, RowsInsideTranslatableParentsAreReached)
{
    ScopedInterfaceTexts texts ("en-US");
    TranslatableBox panel;
    auto row = std::make_unique<LabeledMenuComponent> ("Build date", "x");
    // The unique_ptr owns the row, and because it is declared after panel it is destroyed first
    // and leaves the panel's children.
    panel.addChildComponent (row.get());

    texts.use ("de-DE");
    panel.updateTranslation();
    // The panel's walk reaches the row's own updateTranslation, which rewrites the caption.
    EXPECT_EQ (row->getLabel (0)->getText(), "Build-Datum");
}

TEST (LabeledMenuComponent, DestructionDeletesEveryChild)
{
    bool laterChildDeleted = false;
    // These become null once their labels are deleted.
    juce::Component::SafePointer<juce::Label> caption, value;

    {
        LabeledMenuComponent row ("PlugIn name", "Norlix Linvero");
        caption = row.getLabel (0);
        value = row.getLabel (1);
        // A child added later with new is deleted along with the row.
        row.addAndMakeVisible (new DeletionWitness (laterChildDeleted));
        ASSERT_EQ (row.getNumChildComponents(), 3);
    }

    EXPECT_EQ (caption.getComponent(), nullptr);
    EXPECT_EQ (value.getComponent(), nullptr);
    EXPECT_TRUE (laterChildDeleted);
}
