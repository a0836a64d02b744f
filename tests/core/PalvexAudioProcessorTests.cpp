/*
 * Exercises PalvexAudioProcessor from the host's side: fixed plug-in answers, which sample rates
 * and channel counts activate it, the localised text for a rejected rate, and that processBlock
 * leaves audio untouched, empties MIDI and makes no allocation. ChannelMapSnapshot is tested on
 * its own for how a published mapping turns into channel pointers, and state loads are raced
 * against a running audio thread. A setlocale override counts locale changes while many threads
 * build processors under varied locale environments, each row in a child process of its own.
 * Further tests cover the shared look-and-feel lifetime, editor notification, incoming MMC
 * messages, host codes and the VST2 wrapper form.
 */
#include "core/ChannelLayouts.h"
#include "core/PalvexAudioProcessor.h"
#include "editor/lookandfeel/NorlixLookAndFeel.h"
#include "editor/main/PalvexAudioProcessorEditor.h"
#include "platform/Platform.h"
#include "support/AllocationGuard.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Each channel gets its own slowly rising ramp, e.g. channel 1, sample 2 holds 0.2 + 0.0002, so a
// swapped or altered channel shows in the comparison.
juce::AudioBuffer<float> makeSignal (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, (float) (c + 1) * 0.1f + (float) i * 1.0e-4f);

    return buffer;
}

// Compares bit patterns with memcmp, so even a change within rounding counts; a shape mismatch
// fails before any sample is read.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// Calls setPlayConfigDetails before prepareToPlay, so the channel-count check during prepare sees
// the bus size; the block size is 512.
struct PreparedProcessor
{
    explicit PreparedProcessor (int channels, double rate = 48000.0)
    {
        processor.setPlayConfigDetails (channels, channels, rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    PalvexAudioProcessor processor;
};
} // namespace

// A fresh, never prepared processor, so it reports itself inactive.
TEST (PalvexAudioProcessorTest, HostVisibleAnswers)
{
    PalvexAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Norlix Linvero");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_TRUE (processor.getParameters().isEmpty());
    EXPECT_FALSE (processor.isActive());
    EXPECT_EQ (processor.getChannelMode(), ChannelMode::Stereo);
    // Both the live and the committed mapping start as the identity over six positions.
    EXPECT_EQ (static_cast<std::vector<int>&> (processor.channelMapping), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (processor.channelMapping.getCommittedValues(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (processor.channelMapping.getLabel(), L"Input Routing");
    EXPECT_FALSE (processor.dawFollowTransport.getValue());
    EXPECT_FALSE (processor.dawResetOnStop.getValue());
    EXPECT_FALSE (processor.routingEngaged.getValue());
    EXPECT_EQ (processor.routingEngaged.getIdentifier(), L"VespinConnected");
}

TEST (PalvexAudioProcessorTest, SampleRateCheck)
{
    struct Case
    {
        double rate;
        bool accepted;
    };

    // Only the four listed rates pass; 44100.5 shows there is no rounding to the nearest rate, and
    // 0 is rejected as well.
    const Case cases[] = {
        { 44100.0, true }, { 48000.0, true }, { 88200.0, true }, { 96000.0, true },
        { 44100.5, false }, { 22050.0, false }, { 32000.0, false }, { 192000.0, false }, { 0.0, false },
    };

    for (const auto& c : cases)
    {
        PalvexAudioProcessor processor;
        processor.setPlayConfigDetails (2, 2, c.rate, 512);
        processor.prepareToPlay (c.rate, 512);

        EXPECT_EQ (processor.isActive(), c.accepted) << c.rate;
        // The inactive text is empty exactly when the rate is accepted.
        EXPECT_EQ (processor.getInactiveText().isEmpty(), c.accepted) << c.rate;

        if (c.accepted)
        {
            EXPECT_EQ (processor.getAcceptedSampleRate(), (int) c.rate);
            EXPECT_EQ (processor.deviceHandler.getSampleRate(), (int) c.rate);
            EXPECT_EQ (processor.deviceHandler.getChannelCount(), 2);
        }
        else
        {
            // A rejected rate on a fresh processor leaves the handler's rate at 0.
            EXPECT_EQ (processor.deviceHandler.getSampleRate(), 0) << "the device link keeps its format";
        }
    }
}

TEST (PalvexAudioProcessorTest, RejectionTexts)
{
    const struct
    {
        double rate;
        const char* language;
        const char* expected;
    } cases[] = {
        { 22050.0, "en", "The samplerate 22.05 kHz is not supported." },
        { 32000.0, "en", "The samplerate 32 kHz is not supported." },
        { 192000.0, "fr", "The samplerate 192 kHz is not supported." },
        { 44100.5, "en", "The samplerate 44.1005 kHz is not supported." },
        { 22050.0, "de", "Die Samplerate 22.05 kHz wird nicht unterst\xc3\xbctzt." },
        { 22050.0, "de-AT", "The samplerate 22.05 kHz is not supported." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PalvexAudioProcessor::getRateRejectionText (c.rate, c.language), juce::String::fromUTF8 (c.expected));

    PalvexAudioProcessor processor;
    processor.prepareToPlay (22050.0, 512);
    // An instance prepared at a rejected rate takes its text from the user language the platform
    // reports.
    EXPECT_EQ (processor.getInactiveText(), PalvexAudioProcessor::getRateRejectionText (22050.0, platform::getUserLanguage()));
}

TEST (PalvexAudioProcessorTest, LayoutCheck)
{
    struct Case
    {
        int channels;
        bool active;
        int mode;
    };

    // Four channels is no supported layout: the processor stays inactive in the default Stereo
    // mode, yet the device channel count still records 4 and is passed to the device handler.
    const Case cases[] = { { 1, true, ChannelMode::Mono }, { 2, true, ChannelMode::Stereo }, { 6, true, ChannelMode::Surround51 }, { 4, false, ChannelMode::Stereo } };

    for (const auto& c : cases)
    {
        PreparedProcessor p (c.channels);
        EXPECT_EQ (p.processor.isActive(), c.active) << c.channels;
        EXPECT_EQ (p.processor.getChannelMode(), c.mode) << c.channels;
        EXPECT_EQ (p.processor.getDeviceChannelCount(), c.channels);
        EXPECT_EQ (p.processor.deviceHandler.getChannelCount(), c.channels) << "the device link is given the count";
    }

    // A failed check keeps an earlier active state and mode.
    PreparedProcessor p (6, 96000.0);
    // The first, successful prepare also hands 96000 to the device handler.
    EXPECT_EQ (p.processor.deviceHandler.getSampleRate(), 96000);
    p.processor.setPlayConfigDetails (4, 4, 48000.0, 512);
    p.processor.prepareToPlay (48000.0, 512);
    // After the rejected four-channel prepare at 48000 it stays active and in 5.1 mode; only the
    // recorded channel count changes.
    EXPECT_TRUE (p.processor.isActive());
    EXPECT_EQ (p.processor.getChannelMode(), ChannelMode::Surround51);
    EXPECT_EQ (p.processor.getDeviceChannelCount(), 4);
}

TEST (PalvexAudioProcessorTest, AudioPassesUnchangedAndMidiIsCleared)
{
    for (int channels : { 1, 2, 6 })
    {
        PreparedProcessor p (channels);
        auto buffer = makeSignal (channels, 512);
        const auto original = buffer;
        juce::MidiBuffer midi;
        // A note-on at sample 3 must be gone after processing, while each channel count leaves the
        // samples bit for bit unchanged.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);

        p.processor.processBlock (buffer, midi);

        EXPECT_TRUE (sameSamples (buffer, original)) << channels;
        EXPECT_TRUE (midi.isEmpty());
    }
}

TEST (PalvexAudioProcessorTest, InactiveProcessorClearsMidiAndLeavesAudio)
{
    // Never prepared, so inactive: MIDI is still cleared and audio left alone.
    PalvexAudioProcessor processor;
    auto buffer = makeSignal (2, 64);
    const auto original = buffer;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);

    processor.processBlock (buffer, midi);

    EXPECT_FALSE (processor.isActive());
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_TRUE (sameSamples (buffer, original));
}

TEST (PalvexAudioProcessorTest, ProcessBlockDoesNotAllocate)
{
    for (int channels : { 1, 2, 6 })
    {
        PreparedProcessor p (channels);
        auto buffer = makeSignal (channels, 10000); // longer than the silence block
        juce::MidiBuffer midi;
        // The MIDI buffer gets its room and its event before the guard starts, so only what
        // processBlock itself does is counted.
        midi.ensureSize (256);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);

        AllocationGuard guard;
        p.processor.processBlock (buffer, midi);
        // One block of 10000 samples per channel count must cause no allocation at all.
        EXPECT_EQ (guard.getCount(), 0) << channels;
    }
}

TEST (ChannelMapSnapshotTest, PointersFollowTheMappingWithinBounds)
{
    // Two inputs with distinct values, and a silence buffer as the fallback pointer.
    float in0[4] = { 1, 1, 1, 1 }, in1[4] = { 2, 2, 2, 2 };
    float* inputs[] = { in0, in1 };
    const float silence[4] = {};

    struct Case
    {
        std::vector<int> mapping;
        std::vector<const float*> expected;
    };

    // Position k of the output takes input mapping[k]; an index outside 0 to 1 or a position past
    // the end of the list gets silence, e.g. {0} gives in0 then silence, and {5, 0, ...} gives
    // silence then in0 because input 5 does not exist.
    const Case cases[] = {
        { { 0, 1, 2, 3, 4, 5 }, { in0, in1 } },
        { { 1, 0, 2, 3, 4, 5 }, { in1, in0 } },
        { { 1, 1 }, { in1, in1 } },
        { { 0 }, { in0, silence } },
        { { -1, 7 }, { silence, silence } },
        { {}, { silence, silence } },
        { { 5, 0, 1, 2, 3, 4, 0, 0, 0 }, { silence, in0 } },
    };

    for (const auto& c : cases)
    {
        ChannelMapSnapshot snapshot;
        snapshot.publish (c.mapping);

        const float* out[ChannelMapSnapshot::maxChannels] = {};
        // Two inputs and two output positions, so only out[0] and out[1] are compared.
        snapshot.fillChannelPointers (inputs, 2, silence, out, 2);

        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ (out[k], c.expected[k]) << "position " << k;
    }

    // More device channels than the list holds are never written.
    ChannelMapSnapshot snapshot;
    const float* out[ChannelMapSnapshot::maxChannels + 1] = {};
    // Eight outputs are asked of a snapshot never published; the slot at maxChannels must stay
    // null, so writing stops at maxChannels whatever count is passed.
    snapshot.fillChannelPointers (inputs, 2, silence, out, 8);
    EXPECT_EQ (out[ChannelMapSnapshot::maxChannels], nullptr);
}

TEST (PalvexAudioProcessorTest, StateLoadsWhileTheAudioThreadRuns)
{
    PreparedProcessor p (6);
    std::atomic<bool> stop { false };

    // Processes blocks in a tight loop until stop is set, overlapping every state load below.
    std::thread audio ([&]
    {
        auto buffer = makeSignal (6, 256);
        juce::MidiBuffer midi;

        while (! stop)
            p.processor.processBlock (buffer, midi);
    });

    // A fixed seed, printed, so a failing sequence can be replayed.
    const unsigned seed = 20261213;
    std::printf ("seed %u\n", seed);
    std::mt19937 random (seed);

    for (int i = 0; i < 300; ++i)
    {
        juce::String list;
        // Lists of 0 to 11 entries with values from -8 to 11, so empty lists, negative indices and
        // indices past six channels all occur.
        const auto length = (int) (random() % 12);

        for (int k = 0; k < length; ++k)
            list << (k > 0 ? "," : "") << (int) (random() % 20) - 8;

        const auto xml = "<root>\n\t<ChannelMapping>" + list + "</ChannelMapping>\n</root>\n";
        juce::MemoryBlock chunk;
        // The chunk holds four fixed header bytes, then the XML's byte count as a 32-bit integer,
        // then the XML with its terminating zero, hence n + 1 bytes.
        chunk.append ("\xf5\xde\xce\x02", 4);
        const auto n = (juce::int32) xml.getNumBytesAsUTF8();
        chunk.append (&n, 4);
        chunk.append (xml.toRawUTF8(), (size_t) n + 1);

        p.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        p.processor.channelMapping.revert();
    }

    stop = true;
    audio.join();
    // The test passes once the loop and the join finish.
    SUCCEED();
}

namespace
{
// Counts over the whole process, across every test that runs in it.
std::atomic<int> numLocaleSettings { 0 };
} // namespace

// Counts every call that sets the process's locale, whichever test makes it and whatever
// locale the environment names; JUCE is linked into this program, so its calls come here
// before the C library's.
extern "C" char* setlocale (int category, const char* locale) noexcept
{
    using Setlocale = char* (*) (int, const char*);
    // RTLD_NEXT finds the next setlocale after this one in lookup order; the static makes that
    // lookup happen once, on the first call.
    static const auto next = reinterpret_cast<Setlocale> (dlsym (RTLD_NEXT, "setlocale"));

    // Only calls that set a locale count; queries with a null locale, as used below to read the
    // current one, do not.
    if (locale != nullptr)
        ++numLocaleSettings;

    return next (category, locale);
}

namespace
{
struct LocaleCase
{
    const char* name;
    // Like the other two variables, nullptr leaves it unset in the child, while "" sets it empty.
    const char* lcAll; // nullptr: unset
    const char* lcMessages;
    const char* lang;
    const char* displayLanguage;
    const char* userLanguage;
};

void PrintTo (const LocaleCase& c, std::ostream* stream)
{
    *stream << c.name;
}

// The rows show the precedence LC_ALL over LC_MESSAGES over LANG, with empty values skipped; the
// codeset and modifier are dropped and '_' becomes '-', e.g. "de_AT.UTF-8@euro" gives "de-AT", and
// "C" or no variable gives "en".
const LocaleCase localeCases[] = {
    // name, LC_ALL, LC_MESSAGES, LANG, display language, user language
    { "LcAllGerman", "de_DE.UTF-8", nullptr, "en_US.UTF-8", "de-DE", "de" },
    { "LcMessagesAustrian", nullptr, "de_AT.UTF-8@euro", "en_GB.UTF-8", "de-AT", "de" },
    { "LangSwissUnderEmptyOnes", "", "", "de_CH.UTF-8", "de-CH", "de" },
    { "LcAllBritishOverGerman", "en_GB.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "en-GB", "en" },
    { "CLocale", nullptr, nullptr, "C", "en", "en" },
    { "Unset", nullptr, nullptr, nullptr, "en", "en" },
};

// The process reads the locale environment once, so each row runs in a process of its own.
const char* const localeRowVariable = "LINVERO_TEST_LOCALE_ROW";

class PalvexAudioProcessorLocale : public ::testing::TestWithParam<LocaleCase>
{
};
} // namespace

// Hosts build instances on threads of their own and prepare them on any thread. JUCE's
// Linux wrappers take the message-manager lock to build and delete an instance, and so
// does each thread here; prepareToPlay takes none, and a rejected rate asks for the
// user's language. Each thread also asks for both languages at once when it starts,
// so that the first lookups in the process happen together. Every thread must get the
// language the environment names, without the process's locale ever being set.
TEST_P (PalvexAudioProcessorLocale, InstancesBuiltOnManyThreadsFollowTheEnvironmentAndLeaveTheLocaleAlone)
{
    const auto& c = GetParam();
    const auto* row = std::getenv (localeRowVariable);

    if (row == nullptr)
    {
        // In the parent, the same test reruns in a child with the row's variables, std::nullopt
        // meaning unset, and only the child's exit code is checked.
        ASSERT_EQ (testing_support::runCurrentTestInChildProcess ({ { localeRowVariable, c.name },
                                                                   { "LC_ALL", c.lcAll != nullptr ? std::optional<std::string> (c.lcAll) : std::nullopt },
                                                                   { "LC_MESSAGES", c.lcMessages != nullptr ? std::optional<std::string> (c.lcMessages) : std::nullopt },
                                                                   { "LANG", c.lang != nullptr ? std::optional<std::string> (c.lang) : std::nullopt } }),
                   0);
        return;
    }

    // In the child, the row named by the environment must be this parameter, so each child checks
    // only its own row.
    ASSERT_EQ (std::string (row), c.name);
    // Recorded before any thread starts, to be compared once all have finished.
    const std::string localeBefore = std::setlocale (LC_ALL, nullptr);

    constexpr int numThreads = 8;
    constexpr int instancesPerThread = 6;

    std::atomic<int> numWaiting { 0 };
    std::atomic<int> numFinished { 0 };
    std::mutex resultLock;
    juce::StringArray displayLanguages, userLanguages, rejectionTexts;

    std::vector<std::thread> hosts;

    for (int t = 0; t < numThreads; ++t)
    {
        hosts.emplace_back ([&]
        {
            // A spin barrier: no thread goes on until all eight have started, so the first
            // language lookups overlap.
            ++numWaiting;

            while (numWaiting < numThreads)
                std::this_thread::yield();

            const auto display = platform::getDisplayLanguage();
            const auto user = platform::getUserLanguage();

            for (int i = 0; i < instancesPerThread; ++i)
            {
                std::unique_ptr<PalvexAudioProcessor> processor;

                {
                    // Built and destroyed under the message-manager lock; acquiring it needs the
                    // message thread, which the main thread keeps pumping below.
                    const juce::MessageManagerLock mml;
                    processor = std::make_unique<PalvexAudioProcessor>();
                }

                // 22050 is rejected, so the inactive text is the rejection text in the user's
                // language.
                processor->prepareToPlay (22050.0, 512);
                const auto text = processor->getInactiveText();

                {
                    const juce::MessageManagerLock mml;
                    processor.reset();
                }

                const std::lock_guard<std::mutex> sl (resultLock);
                // addIfNotAlreadyThere keeps one copy of each distinct result, so a single entry
                // means every instance agreed.
                rejectionTexts.addIfNotAlreadyThere (text);
            }

            {
                const std::lock_guard<std::mutex> sl (resultLock);
                displayLanguages.addIfNotAlreadyThere (display);
                userLanguages.addIfNotAlreadyThere (user);
            }

            ++numFinished;
        });
    }

    // The message thread serves the threads' lock requests meanwhile.
    while (numFinished < numThreads)
        testing_support::pumpMessages (5);

    // Joined only after every thread has reported finishing, so the joins cannot wait on the
    // message thread.
    for (auto& host : hosts)
        host.join();

    // No call in this child process set a locale, and the locale string is as it was before.
    EXPECT_EQ (numLocaleSettings.load(), 0);
    EXPECT_EQ (std::string (std::setlocale (LC_ALL, nullptr)), localeBefore);

    const auto german = juce::String (c.userLanguage) == "de";
    // Each array must hold exactly the row's value: all 8 threads and 48 instances saw the same
    // language.
    EXPECT_EQ (displayLanguages, juce::StringArray (c.displayLanguage));
    EXPECT_EQ (userLanguages, juce::StringArray (c.userLanguage));
    EXPECT_EQ (rejectionTexts, juce::StringArray (german ? juce::String::fromUTF8 ("Die Samplerate 22.05 kHz wird nicht unterst\xc3\xbctzt.")
                                                         : juce::String ("The samplerate 22.05 kHz is not supported.")));
    // After all instances, the current table matches the user language the row expects.
    EXPECT_EQ (juce::translate ("Info"), german ? juce::String::fromUTF8 ("Info-Men\xc3\xbc") : "Info");
}

INSTANTIATE_TEST_SUITE_P (Table, PalvexAudioProcessorLocale, ::testing::ValuesIn (localeCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (PalvexAudioProcessorTest, SharedLookAndFeelLivesWithTheProcessors)
{
    // Needs no processor alive at the start, since the count is shared by all instances.
    ASSERT_EQ (PalvexAudioProcessor::getNumLookAndFeelUsers(), 0);

    auto first = std::make_unique<PalvexAudioProcessor>();
    // Hosts create and scan plug-ins at start-up: installing it here would make JUCE's
    // desktop, which asks for the desktop theme in a child process on Linux.
    EXPECT_EQ (PalvexAudioProcessor::getSharedLookAndFeel(), nullptr) << "installed only when needed for drawing";

    PalvexAudioProcessor::installSharedLookAndFeel();
    auto* shared = PalvexAudioProcessor::getSharedLookAndFeel();
    ASSERT_NE (shared, nullptr);
    // Once installed, it is also the Desktop's default look and feel.
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), shared);

    auto second = std::make_unique<PalvexAudioProcessor>();
    EXPECT_EQ (PalvexAudioProcessor::getSharedLookAndFeel(), shared);
    // The second processor reuses the same instance, and both are counted as users.
    EXPECT_EQ (PalvexAudioProcessor::getNumLookAndFeelUsers(), 2);

    first.reset();
    // The instance stays while any processor lives.
    EXPECT_EQ (PalvexAudioProcessor::getSharedLookAndFeel(), shared);

    second.reset();
    EXPECT_EQ (PalvexAudioProcessor::getSharedLookAndFeel(), nullptr);
    // The last processor removes it, and the Desktop default is no longer a NorlixLookAndFeel.
    EXPECT_EQ (dynamic_cast<NorlixLookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()), nullptr);
}

TEST (PalvexAudioProcessorTest, EditorReceivesActivationChanges)
{
    PalvexAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* ours = dynamic_cast<PalvexAudioProcessorEditor*> (editor.get());
    ASSERT_NE (ours, nullptr);

    processor.prepareToPlay (22050.0, 512);
    // The change reaches the editor through queued messages, so messages are pumped until it shows
    // inactive; its text then matches the processor's.
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ours->isInactive(); }));
    EXPECT_EQ (ours->getInactiveText(), processor.getInactiveText());

    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (testing_support::pumpMessagesUntil ([&] { return ! ours->isInactive(); }));
    EXPECT_TRUE (ours->getInactiveText().isEmpty());

    // Messages still queued when the editor goes are never delivered to it.
    processor.prepareToPlay (22050.0, 512);
    // The editor is deleted while the inactive notice may still be queued; pumping afterwards must
    // not reach it.
    editor.reset();
    testing_support::pumpMessages (50);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (PalvexAudioProcessorTest, IncomingMmcTracksTheDeviceMeasurement)
{
    PalvexAudioProcessor processor;
    // A new processor starts out measuring.
    EXPECT_TRUE (processor.isDeviceMeasuring());

    const struct
    {
        std::vector<juce::uint8> bytes;
        bool measuringAfter;
    } cases[] = {
        { { 0xf0, 0x7f, 0x00, 0x06, 0x07, 0xf7 }, false },
        { { 0xf0, 0x7f, 0x00, 0x06, 0x01, 0xf7 }, false },
        { { 0xf0, 0x7f, 0x12, 0x06, 0x06, 0xf7 }, true },
        { { 0xf0, 0x7e, 0x00, 0x06, 0x07, 0xf7 }, true },
        { { 0xf0, 0x7f, 0x00, 0x07, 0x07, 0xf7 }, true },
    };

    // Applied in order to one processor: the first two rows stop measuring, the third starts it
    // again although its byte 2 differs from theirs, and the last two leave it running.
    for (const auto& c : cases)
    {
        processor.handleIncomingMidiMessage (nullptr, juce::MidiMessage (c.bytes.data(), (int) c.bytes.size()));
        EXPECT_EQ (processor.isDeviceMeasuring(), c.measuringAfter);
    }

    // A plain note-on leaves the state as it was.
    processor.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 1, 1.0f));
    EXPECT_TRUE (processor.isDeviceMeasuring());
}

TEST (HostCodeTest, MapsJuceHostTypes)
{
    using T = juce::PluginHostType;
    // Ardour and an unknown host both map to Other; the bridged Cubase form maps to Cubase.
    const std::pair<T::HostType, int> cases[] = {
        { T::UnknownHost, HostCode::Other }, { T::Ardour, HostCode::Other }, { T::AvidProTools, HostCode::ProTools },
        { T::MergingPyramix, HostCode::Pyramix }, { T::SteinbergCubase5Bridged, HostCode::Cubase },
        { T::SteinbergNuendoGeneric, HostCode::Nuendo }, { T::SteinbergWavelab8, HostCode::Wavelab },
        { T::AppleLogic, HostCode::Logic }, { T::MagixSamplitude, HostCode::Samplitude },
        { T::MagixSequoia, HostCode::Sequoia }, { T::Reaper, HostCode::Reaper }, { T::AbletonLive11, HostCode::Live },
        { T::AdobePremierePro, HostCode::Adobe }, { T::StudioOne, HostCode::StudioOne },
    };

    for (auto [type, code] : cases)
        EXPECT_EQ (HostCode::fromJuceHostType (type), code) << (int) type;
}

TEST (PalvexAudioProcessorTest, Vst2FormTakesTheSameLayoutCheck)
{
    // Every host and form, Wavelab's VST2 form included, is checked by the real input count.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST;
    // The wrapper type is set before construction and reset right after, so processors built by
    // later tests are not taken for VST2.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST);
    PalvexAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;

    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_VST);

    for (int channels : { 2, 6 })
    {
        processor.setPlayConfigDetails (channels, channels, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        EXPECT_TRUE (processor.isActive());
        // In VST2 form the checked input count is the real bus count, for both stereo and 5.1.
        EXPECT_EQ (processor.getCheckedInputCount(), channels);
        EXPECT_EQ (processor.getDeviceChannelCount(), channels);
    }
}
