/*
 * Checks AudioRoutingMenuPanel with its RoutingComponent and InputChannelRow rows against the
 * processor's channelMapping. Each layout position gets one row, with a label and a combo box
 * whose item ids are input index + 1; id 0 means no selection. A pick goes through
 * InputChannelRow::exchangeEntries, which swaps the entry with whichever position held the picked
 * input. It then notifies the mapping's observers, and every row re-reads its entry. Each row
 * observes the mapping and, once built, sends one notification through the message loop. Tests
 * therefore pump messages before attaching a RecordingObserver so that it counts only the edits
 * under test. Further tests cover entries that name no input, mappings shorter than the layout,
 * revert and commit, rebuilds that register and unregister rows, and rows or panels outliving
 * their counterparts.
 */
#include "editor/EditorTestSupport.h"
#include "SettingsTestSupport.h"
#include "core/ChannelLayouts.h"
#include "editor/settings/AudioRoutingMenuPanel.h"

using namespace editor_testing;
using namespace settings_testing;

namespace
{
/** A routing panel for a processor, laid out at the width of the settings window's tab. */
struct RoutingPanel
{
    // 37 is where a panel stands under its head in a tab, and 352 is the tab's width when the
    // scroll bar is shown. The height is the panel's own content height.
    explicit RoutingPanel (PalvexAudioProcessor& p) : panel (std::make_unique<AudioRoutingMenuPanel> (p))
    {
        panel->setBounds (0, 37, 352, panel->getContentHeight());
    }

    RoutingComponent& routing() { return panel->getRoutingComponent(); }
    // The index must name an existing row, since the result is dereferenced without a check.
    InputChannelRow& row (int index) { return *routing().getRow (index); }

    std::unique_ptr<AudioRoutingMenuPanel> panel;
};

// Joins each item's text and id as "text#id", so order, text and id are compared in one vector.
std::vector<juce::String> itemTexts (juce::ComboBox& box)
{
    std::vector<juce::String> texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.push_back (box.getItemText (i) + "#" + juce::String (box.getItemId (i)));

    return texts;
}
} // namespace

//==============================================================================
TEST (RoutingPanel, StereoHasTwoRowsOfTwoInputs)
{
    ProcessorWithInputs host (2);
    ScopedInterfaceTexts texts ("en");
    RoutingPanel p (host.processor);
    auto& routing = p.routing();

    ASSERT_EQ (routing.getNumRows(), 2);
    // The content height is 72 plus 30 for each placed row; for two rows that is 72 + 60 = 132.
    EXPECT_EQ (p.panel->getContentHeight(), 132);
    EXPECT_EQ (routing.getBounds(), juce::Rectangle<int> (0, 12, 352, 118));

    const char* shortNames[] = { "L", "R" };
    const char* longNames[] = { "Left", "Right" };

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        auto& row = p.row (i);
        // With stereo, each row's mapping position equals its index.
        EXPECT_EQ (row.getMappingPosition(), (size_t) i);
        EXPECT_EQ (row.getInputCount(), 2u);
        EXPECT_EQ (row.getChannelLabel().getName(), shortNames[i]);
        EXPECT_EQ (row.getChannelLabel().getText(), shortNames[i]);
        EXPECT_EQ (row.getChannelLabel().getTooltip(), longNames[i]);
        EXPECT_EQ (row.getComboBox().getName(), "InputChannelComboBox" + juce::String (i));
        EXPECT_EQ (itemTexts (row.getComboBox()), (std::vector<juce::String> { "Input channel 1#1", "Input channel 2#2" }));
        // The mapping starts as the identity, so row i shows input i, which is id i + 1.
        EXPECT_EQ (row.getComboBox().getSelectedId(), i + 1);
        EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 36 + 30 * i, 352, 30));
        EXPECT_EQ (row.getChannelLabel().getBounds(), juce::Rectangle<int> (22, 0, 160, 30));
        EXPECT_EQ (row.getComboBox().getBounds(), juce::Rectangle<int> (180, 0, 160, 30));
        // The box carries no tooltip; the long channel name lives on the label's tooltip.
        EXPECT_EQ (row.getComboBox().getTooltip(), "");
    }

    auto* heading = routing.getHeading();
    ASSERT_NE (heading, nullptr);
    EXPECT_EQ (heading->getName(), "InputRoutingLabel");
    EXPECT_EQ (heading->getText(), "Input Routing");
    EXPECT_EQ (heading->getBounds(), juce::Rectangle<int> (8, 0, 180, 36));
    // The heading is added after the rows, so it is the last child: two rows plus the heading make
    // three.
    EXPECT_EQ (routing.getChildComponent (routing.getNumChildComponents() - 1), heading);
    EXPECT_EQ (routing.getNumChildComponents(), 3);
}

TEST (RoutingPanel, OneRowPerLayoutPosition)
{
    struct Case
    {
        int numInputs;
        std::vector<juce::String> labels;
        int contentHeight;
    };

    // Content heights follow 72 + 30 × rows: 102 for one, 132 for two, 252 for six.
    const Case cases[] = {
        { 1, { "M" }, 102 },
        { 2, { "L", "R" }, 132 },
        { 6, { "L", "R", "C", "LFE", "LS", "RS" }, 252 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numInputs);
        ProcessorWithInputs host (c.numInputs);
        RoutingPanel p (host.processor);

        ASSERT_EQ (p.routing().getNumRows(), (int) c.labels.size());
        EXPECT_EQ (p.panel->getContentHeight(), c.contentHeight);

        const auto layout = host.processor.getChannelLayout();

        for (int i = 0; i < p.routing().getNumRows(); ++i)
        {
            EXPECT_EQ (p.row (i).getChannelLabel().getText(), c.labels[(size_t) i]);
            // The box name carries the layout value at that position, not the position itself,
            // which the six-channel test below shows.
            EXPECT_EQ (p.row (i).getComboBox().getName(), "InputChannelComboBox" + juce::String (layout[(size_t) i]));
            // Every box lists as many items as the processor has inputs, whatever the row count.
            EXPECT_EQ (p.row (i).getComboBox().getNumItems(), c.numInputs);
            EXPECT_EQ (p.row (i).getComboBox().getSelectedId(), i + 1);
        }
    }
}

TEST (RoutingPanel, SixInputsNameTheComboBoxByChannelNameIndex)
{
    ProcessorWithInputs host (6);
    RoutingPanel p (host.processor);

    // Layout 0, 1, 2, 4, 5, 6: the row for "LS" (index 5) stands at position 4.
    auto& row = p.row (4);
    EXPECT_EQ (row.getComboBox().getName(), "InputChannelComboBox5");
    EXPECT_EQ (row.getMappingPosition(), 4u);
    EXPECT_EQ (row.getChannelLabel().getTooltip(), "Left Surround");
}

TEST (RoutingPanel, MoreRowsThanInputsOfferOnlyTheInputs)
{
    PalvexAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512); // stereo input
    processor.setChannelMode (6);                        // six device channels
    RoutingPanel p (processor);

    // The row count follows the six-channel mode, not the two inputs.
    ASSERT_EQ (p.routing().getNumRows(), 6);

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (p.row (i).getComboBox().getNumItems(), 2);
        // Entries 2 to 5 name inputs that this track does not have.
        EXPECT_EQ (p.row (i).getComboBox().getSelectedId(), i < 2 ? i + 1 : 0);
    }
}

//==============================================================================
TEST (RoutingExchangeRule, KeepsAPermutation)
{
    struct Case
    {
        const char* name;
        std::vector<int> before;
        size_t position;
        int picked;
        bool applied;
        std::vector<int> after;
    };

    // The picked input's current holder takes the row's old entry. For example, position 5 picks 0
    // in {0,1,2,3,4,5}; 0 stood at position 0, which gets the old 5, giving {5,1,2,3,4,0}. A
    // position at or past the end, an empty mapping, or a pick of -1 changes nothing and returns
    // false.
    const Case cases[] = {
        { "first row picks input 2", { 0, 1, 2, 3, 4, 5 }, 0, 1, true, { 1, 0, 2, 3, 4, 5 } },
        { "second row picks input 1", { 0, 1, 2, 3, 4, 5 }, 1, 0, true, { 1, 0, 2, 3, 4, 5 } },
        { "six inputs, last row picks input 1", { 0, 1, 2, 3, 4, 5 }, 5, 0, true, { 5, 1, 2, 3, 4, 0 } },
        { "same input again", { 1, 0, 2, 3, 4, 5 }, 0, 1, true, { 1, 0, 2, 3, 4, 5 } },
        { "duplicates: only the first holder moves", { 1, 1, 2, 3, 4, 5 }, 0, 2, true, { 2, 1, 1, 3, 4, 5 } },
        { "picked input stands nowhere", { 0, 1 }, 0, 4, true, { 4, 1 } },
        { "old entry named no input", { 7, 0 }, 0, 0, true, { 0, 7 } },
        { "short mapping, position beyond it", { 1 }, 1, 0, false, { 1 } },
        { "empty mapping", {}, 0, 0, false, {} },
        { "nothing picked", { 0, 1 }, 0, -1, false, { 0, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto entries = c.before;
        EXPECT_EQ (InputChannelRow::exchangeEntries (entries, c.position, c.picked), c.applied);
        EXPECT_EQ (entries, c.after);

        // A permutation stays one.
        auto sortedBefore = c.before, sortedAfter = entries;
        std::sort (sortedBefore.begin(), sortedBefore.end());
        std::sort (sortedAfter.begin(), sortedAfter.end());

        // The multiset is compared only when the picked input was already present. Otherwise, as
        // in "picked input stands nowhere", an entry is replaced rather than swapped.
        if (std::find (c.before.begin(), c.before.end(), c.picked) != c.before.end())
        {
            EXPECT_EQ (sortedBefore, sortedAfter);
        }
    }
}

TEST (RoutingPanel, PickExchangesAndEveryRowFollows)
{
    ProcessorWithInputs host (2);
    RoutingPanel p (host.processor);
    // Pumping first delivers the rows' construction notifications, so the observer added next sees
    // only the pick.
    testing_support::pumpMessages (50);

    auto& mapping = host.processor.channelMapping;
    RecordingObserver observer (mapping);

    // Id 2 is input index 1, which row 1 held until now; row 1 takes row 0's old 0.
    p.row (0).getComboBox().setSelectedId (2, juce::sendNotificationSync);

    // The mapping holds six entries even for a stereo processor, and entries past the rows stay as
    // they were.
    EXPECT_EQ (entriesOf (mapping), (std::vector<int> { 1, 0, 2, 3, 4, 5 }));
    EXPECT_EQ (p.row (0).getComboBox().getSelectedId(), 2);
    EXPECT_EQ (p.row (1).getComboBox().getSelectedId(), 1);

    ASSERT_EQ (observer.changes.size(), 1u);
    EXPECT_EQ (observer.changes[0].cause, &mapping);
    // The mapping is both cause and attribute of the change.
    EXPECT_EQ (observer.changes[0].attribute, &mapping);

    // The committed copy is not written by a pick.
    EXPECT_EQ (mapping.getCommittedValues(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST (RoutingPanel, SixInputsPickMovesThePartnerRow)
{
    ProcessorWithInputs host (6);
    RoutingPanel p (host.processor);
    testing_support::pumpMessages (50);

    // Id 3 is input 2, held at position 2. Position 2 takes row 5's old 5, giving {0,1,5,3,4,2},
    // and row 2's box follows to id 6.
    p.row (5).getComboBox().setSelectedId (3, juce::sendNotificationSync);

    EXPECT_EQ (entriesOf (host.processor.channelMapping), (std::vector<int> { 0, 1, 5, 3, 4, 2 }));

    const int expectedIds[] = { 1, 2, 6, 4, 5, 3 };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (p.row (i).getComboBox().getSelectedId(), expectedIds[i]) << i;
}

TEST (RoutingPanel, PickingTheSameInputNotifiesOnce)
{
    ProcessorWithInputs host (2);
    RoutingPanel p (host.processor);
    testing_support::pumpMessages (50);

    auto& box = p.row (1).getComboBox();
    RecordingObserver observer (host.processor.channelMapping);

    // Reselecting the shown item is a pick that changes nothing.
    box.setSelectedId (0, juce::dontSendNotification);
    // Setting 0 silently first makes the next call a real change for the box. The pick of the
    // already mapped input 1 leaves the entries alone but still sends one notification.
    box.setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (entriesOf (host.processor.channelMapping), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (observer.changes.size(), 1u);
}

TEST (RoutingPanel, EachBuiltRowSendsOneNotificationThatChangesNothing)
{
    ProcessorWithInputs host (2);
    RecordingObserver observer (host.processor.channelMapping);
    RoutingPanel p (host.processor);

    // Nothing arrives during construction; the rows' two notifications come later through the
    // message loop.
    EXPECT_TRUE (observer.changes.empty());
    EXPECT_TRUE (testing_support::pumpMessagesUntil ([&] { return observer.changes.size() >= 2; }));
    testing_support::pumpMessages (50);

    // Exactly two notifications arrive, one per row, and neither alters the entries.
    EXPECT_EQ (observer.changes.size(), 2u);
    EXPECT_EQ (entriesOf (host.processor.channelMapping), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
}

//==============================================================================
TEST (RoutingPanel, EntryNamingNoInputShowsNothingAndStaysAsItIs)
{
    // With two inputs, each of these values lies outside the valid range 0..1, including both
    // integer extremes.
    for (const int entry : { 2, 9, -1, -7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (entry);
        ProcessorWithInputs host (2);
        auto& mapping = host.processor.channelMapping;
        mapping.setValues ({ 0, entry, 2, 3, 4, 5 });

        RecordingObserver observer (mapping);
        RoutingPanel p (host.processor);
        testing_support::pumpMessages (100);

        // The box shows no selection, id 0 and index -1, and the entry itself is left as it was.
        EXPECT_EQ (p.row (1).getComboBox().getSelectedId(), 0);
        EXPECT_EQ (p.row (1).getComboBox().getSelectedItemIndex(), -1);
        EXPECT_EQ (entriesOf (mapping), (std::vector<int> { 0, entry, 2, 3, 4, 5 }));
        // Only the first row's notification arrives.
        EXPECT_EQ (observer.changes.size(), 1u);

        // A notification without a selection, as JUCE sends it for an item that went, changes nothing.
        p.row (1).comboBoxChanged (&p.row (1).getComboBox());
        EXPECT_EQ (entriesOf (mapping), (std::vector<int> { 0, entry, 2, 3, 4, 5 }));
        EXPECT_EQ (observer.changes.size(), 1u);
    }
}

TEST (RoutingPanel, EntryNamingNoInputCanBeRepaired)
{
    ProcessorWithInputs host (2);
    auto& mapping = host.processor.channelMapping;
    // Input 1 stands at position 4 and row 1 holds 4, which names no stereo input.
    mapping.setValues ({ 0, 4, 2, 3, 1, 5 });
    RoutingPanel p (host.processor);
    testing_support::pumpMessages (50);

    // Input 2 stands at position 4 (beyond the stereo rows); it gets the row's old entry.
    p.row (1).getComboBox().setSelectedId (2, juce::sendNotificationSync);

    // Row 1 takes input 1, and position 4 gets row 1's old 4, which restores the identity mapping.
    EXPECT_EQ (entriesOf (mapping), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (p.row (1).getComboBox().getSelectedId(), 2);
}

TEST (RoutingPanel, ShortMappingIsNeverReadOrWrittenBeyondItsEnd)
{
    ProcessorWithInputs host (6);
    auto& mapping = host.processor.channelMapping;
    // Two entries against six layout rows.
    mapping.setValues ({ 1, 0 });

    RecordingObserver observer (mapping);
    RoutingPanel p (host.processor);
    testing_support::pumpMessages (100);

    ASSERT_EQ (p.routing().getNumRows(), 6);
    // Only the two rows the mapping reaches send their notification.
    EXPECT_EQ (observer.changes.size(), 2u);

    // Only the rows that the mapping reaches are placed.
    EXPECT_EQ (p.panel->getContentHeight(), 72 + 2 * 30);

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        // Row 0 holds entry 1 and shows id 2, row 1 holds 0 and shows id 1, and rows past the end
        // show nothing.
        EXPECT_EQ (p.row (i).getComboBox().getSelectedId(), i == 0 ? 2 : (i == 1 ? 1 : 0));
        EXPECT_EQ (p.row (i).getBounds().isEmpty(), i >= 2);
    }

    // A pick in a row beyond the end writes nothing and tells nobody.
    p.row (3).getComboBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (entriesOf (mapping), (std::vector<int> { 1, 0 }));
    EXPECT_EQ (observer.changes.size(), 2u);

    // Every row follows a change of the rows that are in range.
    p.row (0).getComboBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (entriesOf (mapping), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (p.row (3).getComboBox().getSelectedId(), 0);

    // The list shrinking to nothing after the rows were built.
    mapping.setValues ({});
    // notify is called after setValues so that the rows read the now empty list.
    mapping.notify();

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (p.row (i).getComboBox().getSelectedId(), 0);

    // On an empty mapping, row 0's position is past the end, so the pick writes nothing.
    p.row (0).getComboBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (entriesOf (mapping).empty());
}

TEST (RoutingPanel, RowsFollowRevertAndCommit)
{
    ProcessorWithInputs host (2);
    RoutingPanel p (host.processor);
    testing_support::pumpMessages (50);

    auto& routing = p.routing();
    p.row (0).getComboBox().setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (entriesOf (host.processor.channelMapping), (std::vector<int> { 1, 0, 2, 3, 4, 5 }));

    // revert brings back the committed identity, and both boxes follow.
    routing.revert();
    EXPECT_EQ (entriesOf (host.processor.channelMapping), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (p.row (0).getComboBox().getSelectedId(), 1);
    EXPECT_EQ (p.row (1).getComboBox().getSelectedId(), 2);

    p.row (1).getComboBox().setSelectedId (1, juce::sendNotificationSync);
    // Row 1 picks input 0, which row 0 held, giving {1,0,...}; commit then copies these entries
    // into the committed values.
    routing.commit();
    EXPECT_EQ (host.processor.channelMapping.getCommittedValues(), (std::vector<int> { 1, 0, 2, 3, 4, 5 }));
}

TEST (RoutingPanel, EditsNotifyEveryObserverOfTheMapping)
{
    ProcessorWithInputs host (2);
    auto& mapping = host.processor.channelMapping;
    RoutingPanel p (host.processor);
    testing_support::pumpMessages (50);

    // The processor is the mapping's first observer (it republishes the audio thread's copy when told);
    // an observer added later is told as well, once per edit, with the mapping as cause.
    EXPECT_GE (mapping.getNumObserverEntries(), 3u);
    RecordingObserver observer (mapping);

    p.row (0).getComboBox().setSelectedId (2, juce::sendNotificationSync);
    // The second pick swaps the pair back, so two notifications arrive and the mapping ends as the
    // identity.
    p.row (0).getComboBox().setSelectedId (1, juce::sendNotificationSync);

    ASSERT_EQ (observer.changes.size(), 2u);

    for (const auto& change : observer.changes)
    {
        EXPECT_EQ (change.cause, &mapping);
        EXPECT_EQ (change.attribute, &mapping);
    }

    EXPECT_EQ (entriesOf (mapping), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST (RoutingPanel, RebuildFollowsTheLayoutAndUnregistersOldRows)
{
    PalvexAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    auto& mapping = processor.channelMapping;
    // The count before any rows exist is the baseline; each row adds exactly one observer entry.
    const auto entriesWithoutRows = mapping.getNumObserverEntries();

    RoutingPanel p (processor);
    EXPECT_EQ (mapping.getNumObserverEntries(), entriesWithoutRows + 2);

    processor.setChannelMode (6);
    // refresh rebuilds the rows for the new six-channel layout: six rows, 72 + 6 × 30 = 252 high,
    // and six entries.
    p.panel->refresh();
    EXPECT_EQ (p.routing().getNumRows(), 6);
    EXPECT_EQ (p.panel->getContentHeight(), 252);
    EXPECT_EQ (mapping.getNumObserverEntries(), entriesWithoutRows + 6);

    processor.setChannelMode (2);
    // A mapping notification also triggers a rebuild once the layout has changed. The four removed
    // rows unregister, and the heading stays last, after the two rows.
    p.routing().attributeChanged ({ &mapping, &mapping });
    EXPECT_EQ (p.routing().getNumRows(), 2);
    EXPECT_EQ (mapping.getNumObserverEntries(), entriesWithoutRows + 2);
    EXPECT_EQ (p.routing().getChildComponent (2), p.routing().getHeading());

    p.panel.reset();
    // Destroying the panel removes every row's entry, so the count returns to the baseline.
    EXPECT_EQ (mapping.getNumObserverEntries(), entriesWithoutRows);
}

TEST (RoutingPanel, DeletedBeforeItsNotificationArrives)
{
    ProcessorWithInputs host (2);
    RecordingObserver observer (host.processor.channelMapping);

    {
        // The panel is destroyed before any message is pumped, so its rows' pending notifications
        // are never sent.
        RoutingPanel p (host.processor);
    }

    testing_support::pumpMessages (100);
    EXPECT_TRUE (observer.changes.empty());
    EXPECT_EQ (entriesOf (host.processor.channelMapping), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST (RoutingPanel, RowOutlivingItsMappingDoesNotTouchIt)
{
    auto processor = std::make_unique<PalvexAudioProcessor>();
    // A row built directly for position 0, without a panel.
    auto row = std::make_unique<InputChannelRow> (processor->channelMapping, *processor, 0);
    testing_support::pumpMessages (50);

    // The attribute goes first (here with its processor); the row must neither read nor unregister from it.
    auto& box = row->getComboBox();
    processor.reset();
    // After the processor is gone, a pick and then the row's own destruction must both run to
    // completion; reaching SUCCEED is the check.
    box.setSelectedId (2, juce::sendNotificationSync);
    row.reset();
    SUCCEED();
}
