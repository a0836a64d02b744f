#include "EditorFixture.h"

using namespace editor_testing;

namespace
{
using EditorLifecycle = EditorFixture;
} // namespace

TEST_F (EditorLifecycle, OpenAndCloseHundredTimesWhileTheDeviceLinkProbes)
{
    // LINVERO_TEST_SEED repeats a run.
    const auto seedText = juce::SystemStats::getEnvironmentVariable ("LINVERO_TEST_SEED", {});
    const auto seed = seedText.isNotEmpty() ? seedText.getLargeIntValue() : juce::Random::getSystemRandom().nextInt64();
    std::cout << "seed " << seed << std::endl;
    juce::Random random (seed);

    prepareStereo();
    simulation().installDriver (usbDriver);
    simulation().addMidiOutput (midiPort);
    handler().forceProbe();
    ASSERT_TRUE (handler().hasMidiOutput());
    handler().startThread();

    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    bool installed = true;

    for (int i = 0; i < 100; ++i)
    {
        // Keep the device link's thread busy: a format change makes it probe, the device
        // comes and goes, a failed opening ends routing, and the device button below asks
        // for routing on and off.
        switch (random.nextInt (5))
        {
            case 0: handler().setFormat (random.nextBool() ? 4 : 2, 48000); break;
            case 1:
                simulation().queueOpenErrors (usbDriver, { "", "the driver is busy" });
                handler().setFormat (2, 48000);
                break;
            case 2:
                if (installed)
                    simulation().uninstallDriver (usbDriver);
                else
                    simulation().installDriver (usbDriver);

                installed = ! installed;
                handler().setFormat (2, 48000);
                break;
            case 3: handler().forceProbe(); break;
            default: processor->prepareToPlay (random.nextBool() ? 48000.0 : 22050.0, 512); break;
        }

        auto& e = openActiveEditor();
        testing_support::pumpMessages (random.nextInt (8));

        if (random.nextInt (3) == 0)
            e.buttonClicked (&e.getDeviceButton());

        if (random.nextInt (3) == 0)
            e.buttonClicked (&e.getSettingsButton());

        e.buttonClicked (&e.getMmcButton (2));
        closeEditor();
        testing_support::pumpMessages (random.nextInt (3));
    }

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore);
    EXPECT_EQ (processor->getActiveEditor(), nullptr);
    // The output stays open whatever the device does: every Reset Loudness click went out.
    EXPECT_EQ (sentMidi().size(), 100u);

    // Messages still queued for the closed editors go nowhere.
    testing_support::pumpMessages (50);
}

TEST_F (EditorLifecycle, ProcessorMessagesAfterTheEditorClosedAreDropped)
{
    auto& e = openActiveEditor();
    juce::ignoreUnused (e);
    processor->prepareToPlay (22050.0, 512);
    closeEditor();
    testing_support::pumpMessages (50);
    EXPECT_FALSE (processor->isActive());
}
