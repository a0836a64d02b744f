/*
 * Tests BoolAttribute and IntListAttribute: change notification, revert, and saving to and loading
 * from WideXmlNode trees. They also cover the attribute observer list and the Data object that
 * attributes register with. RecordingObserver counts changes and keeps the last cause and
 * attribute. StubbornObserver also counts going-away calls without removing itself. makeNode
 * builds a root with one text child for load to read.
 */
#include "core/BoolAttribute.h"
#include "core/Data.h"
#include "core/IntListAttribute.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingObserver : public AttributeObserver
{
    void attributeChanged (const AttributeChange& change) override
    {
        ++changes;
        lastCause = change.cause;
        lastAttribute = change.attribute;
    }

    int changes = 0;
    Attribute* lastCause = nullptr;
    Attribute* lastAttribute = nullptr;
};

// Does not remove itself when told that an attribute goes away.
struct StubbornObserver : public RecordingObserver
{
    void attributeGoingAway (const juce::WeakReference<Attribute>&) override { ++goingAwayCalls; }
    int goingAwayCalls = 0;
};

struct TestData : public Data
{
};

// The root is returned, so load receives the parent whose child carries the element name.
std::unique_ptr<WideXmlNode> makeNode (const std::wstring& element, const std::wstring& text)
{
    auto root = std::make_unique<WideXmlNode> (nullptr, false, L"root");
    addTextChild (*root, element, text);
    return root;
}
} // namespace

TEST (BoolAttributeTest, SetValueNotifiesOnlyOnChange)
{
    RecordingObserver observer;
    BoolAttribute flag;
    flag.initialise (nullptr, L"Flag", L"A flag");
    flag.addObserver (&observer);

    // The value starts false, so setting false is no change and notifies nobody.
    flag.setValue (false);
    EXPECT_EQ (observer.changes, 0);

    flag.setValue (true);
    EXPECT_EQ (observer.changes, 1);
    EXPECT_EQ (observer.lastCause, &flag);
    EXPECT_EQ (observer.lastAttribute, &flag);
    EXPECT_TRUE (flag.getValue());
    // setValue changes only the current value; the committed value stays false until a commit or a
    // load.
    EXPECT_FALSE (flag.getCommittedValue());
    // The display text is "on", while save writes "1".
    EXPECT_EQ (flag.toText(), L"on");
}

TEST (BoolAttributeTest, RevertNotifiesOnlyWhenDifferent)
{
    RecordingObserver observer;
    BoolAttribute flag;
    flag.initialise (nullptr, L"Flag", L"A flag");
    flag.addObserver (&observer);

    flag.revert();
    EXPECT_EQ (observer.changes, 0);

    flag.setValue (true);
    flag.revert();
    // There are two notifications: one for setValue and one for revert back to the committed
    // false.
    EXPECT_EQ (observer.changes, 2);
    EXPECT_FALSE (flag.getValue());
}

TEST (BoolAttributeTest, SaveAndLoad)
{
    BoolAttribute flag;
    flag.initialise (nullptr, L"Flag", L"A flag");
    flag.setValue (true);

    WideXmlNode root (nullptr, false, L"root");
    flag.save (root);
    EXPECT_EQ (getChildText (&root, L"Flag", L"-"), L"1");

    struct Case
    {
        const wchar_t* text;
        bool initial, expected;
    };

    // Only the exact text "1" loads as true; every other text, including empty text, " 1" and
    // "11", loads as false.
    const Case cases[] = {
        { L"1", false, true }, { L"0", true, false }, { L"", true, false }, { L"yes", true, false },
        { L" 1", true, false }, { L"true", true, false }, { L"11", true, false },
    };

    for (const auto& c : cases)
    {
        BoolAttribute loaded;
        loaded.initialise (nullptr, L"Flag", L"");
        loaded.setValue (c.initial);
        loaded.load (makeNode (L"Flag", c.text).get());
        EXPECT_EQ (loaded.getValue(), c.expected) << juce::String (c.text);
        // Loading commits the value it reads, so the current and committed values agree.
        EXPECT_EQ (loaded.getCommittedValue(), c.expected);
    }
}

TEST (BoolAttributeTest, MissingElementKeepsAndCommitsTheValue)
{
    for (bool initial : { false, true })
    {
        BoolAttribute flag;
        flag.initialise (nullptr, L"Flag", L"");
        flag.setValue (initial);
        // A node without the element keeps the current value and commits it.
        flag.load (makeNode (L"Other", L"1").get());
        EXPECT_EQ (flag.getValue(), initial);
        EXPECT_EQ (flag.getCommittedValue(), initial);

        // A null node is accepted and leaves the value as it was.
        flag.load (nullptr);
        EXPECT_EQ (flag.getValue(), initial);
    }
}

TEST (IntListAttributeTest, SaveLoadAndRevert)
{
    RecordingObserver observer;
    IntListAttribute list;
    list.initialise (nullptr, L"List", L"A list");
    list.setValues ({ 0, 1, 2, 3, 4, 5 });
    list.commit();
    list.addObserver (&observer);

    WideXmlNode root (nullptr, false, L"root");
    list.save (root);
    EXPECT_EQ (getChildText (&root, L"List", L"-"), L"0,1,2,3,4,5");
    EXPECT_EQ (list.toText(), L"");

    list.load (makeNode (L"List", L"2,0").get());
    // Loading replaces the values and commits them; the cast reads the attribute as the vector it
    // derives from.
    EXPECT_EQ (static_cast<std::vector<int>&> (list), (std::vector<int> { 2, 0 }));
    EXPECT_EQ (list.getCommittedValues(), (std::vector<int> { 2, 0 }));

    // "1,,2" gives three entries.
    list.load (makeNode (L"List", L"1,,2").get());
    EXPECT_EQ (list.size(), 3u);

    // Empty text leaves the previous three entries in place.
    list.load (makeNode (L"List", L"").get());
    EXPECT_EQ (list.size(), 3u);

    // None of the loads notified an observer, while revert notifies once here.
    EXPECT_EQ (observer.changes, 0);
    list.revert();
    EXPECT_EQ (observer.changes, 1);
}

TEST (IntListAttributeTest, EmptyListSavesEmptyTextThatLoadsAsNoChange)
{
    IntListAttribute list;
    list.initialise (nullptr, L"List", L"");
    WideXmlNode root (nullptr, false, L"root");
    list.save (root);

    IntListAttribute other;
    other.initialise (nullptr, L"List", L"");
    other.setValues ({ 4, 5 });
    // The saved root is turned into text and parsed back, so the empty list goes through its
    // actual XML form.
    other.load (parseWideXml (std::wstring (xmlToString (root).toWideCharPointer())).get());
    EXPECT_EQ (static_cast<std::vector<int>&> (other), (std::vector<int> { 4, 5 }));
}

TEST (AttributeObserverTest, ObserverListRules)
{
    RecordingObserver a, b;
    BoolAttribute flag;

    flag.addObserver (&a);
    // Adding the same observer twice keeps one entry, and removing an absent observer again
    // changes nothing.
    flag.addObserver (&a);
    flag.addObserver (&b);
    EXPECT_EQ (flag.getNumObserverEntries(), 2u);

    flag.removeObserver (&b);
    flag.removeObserver (&b);
    EXPECT_EQ (flag.getNumObserverEntries(), 1u);

    flag.setValue (true);
    EXPECT_EQ (a.changes, 1);
    EXPECT_EQ (b.changes, 0);
}

TEST (AttributeObserverTest, DestroyedObserverIsSkippedAndRemoved)
{
    auto flag = std::make_unique<BoolAttribute>();
    RecordingObserver survivor;

    {
        RecordingObserver shortLived;
        flag->addObserver (&shortLived);
        flag->addObserver (&survivor);
    }

    flag->setValue (true);
    EXPECT_EQ (survivor.changes, 1);
    // The destroyed observer was skipped, yet its entry is still counted after the notification.
    EXPECT_EQ (flag->getNumObserverEntries(), 2u);

    juce::WeakReference<Attribute> reference (flag.get());
    // Destroying the attribute clears every weak reference to it.
    flag.reset();
    EXPECT_EQ (reference.get(), nullptr);
}

TEST (AttributeObserverTest, StubbornObserverIsToldOnce)
{
    StubbornObserver stubborn;
    RecordingObserver polite;

    {
        // The polite observer removes itself after the stubborn one was told,
        // which restarts the walk; the stubborn one must not be told again.
        BoolAttribute flag;
        flag.addObserver (&stubborn);
        flag.addObserver (&polite);
    }

    EXPECT_EQ (stubborn.goingAwayCalls, 1);
}

TEST (DataTest, SavesInObserveOrderAndUnregistersInBothDestructionOrders)
{
    BoolAttribute flag;
    IntListAttribute list;

    {
        TestData data;
        // Initialising with a Data registers the attribute there; the observe call adds the flag a
        // second time, giving three entries.
        list.initialise (&data, L"List", L"");
        list.setValues ({ 3 });
        flag.initialise (&data, L"Flag", L"");
        data.observe (flag);
        EXPECT_EQ (data.getNumAttributes(), 3u);

        WideXmlNode root (nullptr, false, L"root");
        data.saveAll (root);
        // saveAll writes one element per entry in registration order, duplicates included.
        EXPECT_EQ (xmlToString (root), "<root>\n\t<List>3</List>\n\t<Flag>0</Flag>\n\t<Flag>0</Flag>\n</root>\n");
    }

    // The data went first: the attributes no longer refer to it.
    EXPECT_EQ (flag.getNumObserverEntries(), 0u);
    EXPECT_EQ (list.getNumObserverEntries(), 0u);
    // After the data's destruction the flag has no observers left to reach.
    flag.setValue (true);

    // Attributes going first leave the data with empty references only.
    TestData data;
    {
        BoolAttribute shortLived;
        // This attribute is destroyed before the data, leaving an empty reference that saveAll
        // skips.
        shortLived.initialise (&data, L"Short", L"");
    }
    WideXmlNode root (nullptr, false, L"root");
    data.saveAll (root);
    EXPECT_TRUE (root.getChildren().empty());
}

TEST (DataTest, LoadAllWithoutNodeCommitsCurrentValues)
{
    TestData data;
    BoolAttribute flag;
    IntListAttribute list;
    flag.initialise (&data, L"Flag", L"");
    list.initialise (&data, L"List", L"");
    flag.setValue (true);
    list.setValues ({ 1, 0 });

    // A null node loads nothing but commits each registered attribute's current value.
    data.loadAll (nullptr);
    EXPECT_TRUE (flag.getCommittedValue());
    EXPECT_EQ (list.getCommittedValues(), (std::vector<int> { 1, 0 }));
}
