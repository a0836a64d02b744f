/*
 * Tests the single-channel sample ring and the multi-channel FIFO built from such rings. In a
 * table of write and read steps, one ring is driven while a deque models what it should hold. Each
 * case checks the counts stored and copied, the order of values, the final positions and the full
 * flag, then drains the rest against the model. Separate tests cover the FIFO's channel count,
 * clear and reset, the ready count as the minimum over rings, null or missing source channels,
 * empty blocks and the ring's skip.
 */
#include "core/SampleFifo.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
// Every ring in the table uses the FIFO's default size. The cases below work out to 30720: for
// example, 30000 samples written plus the 720 accepted from the next block fill it.
constexpr juce::uint64 capacity = SampleFifo::defaultCapacityPerChannel;

//==============================================================================
/** One step on a single ring: write or read count samples; the ring must report expectedAmount. */
struct RingStep
{
    enum Kind
    {
        write,
        read
    };

    Kind kind;
    juce::uint64 count;
    // For a write, the number of samples the ring accepts; for a read, the number it copies out.
    juce::uint64 expectedAmount;
};

// A named sequence of steps and the ring state expected after them: the readable count, the write
// index and the full flag.
struct RingCase
{
    const char* name;
    std::vector<RingStep> steps;
    juce::uint64 expectedReadable;
    juce::uint64 expectedWritePosition;
    bool expectedFull;
};

// Lets GoogleTest print a case by its name in failure output.
std::ostream& operator<< (std::ostream& os, const RingCase& c) { return os << c.name; }

class SampleRingTable : public testing::TestWithParam<RingCase>
{
};

// Every written sample carries its own running number, so reads show order, drops and silence.
TEST_P (SampleRingTable, StoresDropsAndDeliversInOrder)
{
    const auto& c = GetParam();
    SampleRing ring (capacity);
    // Models the ring's contents: values a write accepted go on the back, and values read come off
    // the front.
    std::deque<float> expectedQueue;
    // Starts at 1 and counts up, so no written value can equal the -1 marker used for untouched
    // destination slots.
    float nextValue = 1.0f;

    for (const auto& step : c.steps)
    {
        if (step.kind == RingStep::write)
        {
            std::vector<float> block ((size_t) step.count);

            for (auto& s : block)
                s = nextValue++;

            const auto stored = ring.write (block.data(), step.count);
            ASSERT_EQ (stored, step.expectedAmount);
            // Only the accepted prefix enters the model. This encodes that a full ring drops the
            // newest samples of the block, not the oldest queued ones.
            expectedQueue.insert (expectedQueue.end(), block.begin(), block.begin() + (long) stored);
        }
        else
        {
            // Prefilled with -1, so any slot past the returned count that changes shows the read
            // wrote too far.
            std::vector<float> destination ((size_t) step.count, -1.0f);
            const auto copied = ring.read (destination.data(), step.count);
            ASSERT_EQ (copied, step.expectedAmount);

            for (juce::uint64 i = 0; i < copied; ++i)
            {
                ASSERT_EQ (destination[(size_t) i], expectedQueue.front()) << "sample " << i;
                expectedQueue.pop_front();
            }

            for (auto i = copied; i < step.count; ++i)
                ASSERT_EQ (destination[(size_t) i], -1.0f) << "a read wrote past what it returned";
        }
    }

    EXPECT_EQ (ring.getNumReadable(), c.expectedReadable);
    // Readable and free always add up to the capacity.
    EXPECT_EQ (ring.getNumFree(), capacity - c.expectedReadable);
    EXPECT_EQ (ring.getWritePosition(), c.expectedWritePosition);
    EXPECT_EQ (ring.isFull(), c.expectedFull);
    // Both positions stay in [0, capacity) after any number of wraps.
    EXPECT_LT (ring.getReadPosition(), capacity);
    EXPECT_LT (ring.getWritePosition(), capacity);

    // Drain what is left: it must be exactly the queue the model expects.
    std::vector<float> rest ((size_t) capacity);
    // Asking for a whole capacity returns only what is queued, which must match the model's size.
    ASSERT_EQ (ring.read (rest.data(), capacity), (juce::uint64) expectedQueue.size());

    for (size_t i = 0; i < expectedQueue.size(); ++i)
        ASSERT_EQ (rest[i], expectedQueue[i]);
}

using S = RingStep;

// The numbers follow from capacity 30720. In WriteWrapsToIndexZero the write index runs to 30000 +
// 1000 = 31000, which wraps to 280. In FullRingDropsNewestOfBlock only 30720 - 30000 = 720 of 1024
// fit, and the index wraps to 0. In ReadFreesSpaceForNextWrite a read of 512 from a full ring lets
// the next write take 512 of 1024, moving the index from 0 to 512.
INSTANTIATE_TEST_SUITE_P (
    EdgeCases, SampleRingTable,
    testing::Values (
        RingCase { "EmptyRingReadsNothing", { { S::read, 512, 0 } }, 0, 0, false },
        RingCase { "ThousandIntoEmptyRing", { { S::write, 1000, 1000 } }, 1000, 1000, false },
        RingCase { "WriteWrapsToIndexZero", { { S::write, 30000, 30000 }, { S::read, 30000, 30000 }, { S::write, 1000, 1000 } }, 1000, 280, false },
        RingCase { "FullRingDropsNewestOfBlock", { { S::write, 30000, 30000 }, { S::write, 1024, 720 } }, capacity, 0, true },
        RingCase { "FullRingStoresNothingMore", { { S::write, 30000, 30000 }, { S::write, 1024, 720 }, { S::write, 1, 0 } }, capacity, 0, true },
        RingCase { "ReadFromFullRingClearsFlag", { { S::write, capacity, capacity }, { S::read, 512, 512 } }, capacity - 512, 0, false },
        RingCase { "ReadFreesSpaceForNextWrite", { { S::write, capacity, capacity }, { S::read, 512, 512 }, { S::write, 1024, 512 } }, capacity, 512, true },
        RingCase { "BlockLongerThanCapacity", { { S::write, 40000, capacity } }, capacity, 0, true },
        RingCase { "ReadReturnsOnlyWhatIsQueued", { { S::write, 100, 100 }, { S::read, 512, 100 } }, 0, 100, false },
        RingCase { "ReadWrapsToIndexZero", { { S::write, 30000, 30000 }, { S::read, 29900, 29900 }, { S::write, 1000, 1000 }, { S::read, 1000, 1000 } }, 100, 280, false }),
    [] (const testing::TestParamInfo<RingCase>& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
TEST (SampleFifo, NewFifoHasNoChannelsAndStoresNothing)
{
    SampleFifo fifo;
    const float samples[4] = { 1, 2, 3, 4 };
    const float* channels[] = { samples };

    // A default FIFO reports its per-channel capacity before any channel exists.
    EXPECT_EQ (fifo.getCapacityPerChannel(), 30720);
    EXPECT_EQ (fifo.getNumChannels(), 0u);
    EXPECT_EQ (fifo.getNumReady(), 0u);
    // getRing returns null for any index at or past the channel count.
    EXPECT_EQ (fifo.getRing (0), nullptr);

    // With no rings, the write has nowhere to store and nothing becomes ready.
    fifo.write (channels, 1, 4);
    EXPECT_EQ (fifo.getNumReady(), 0u);
}

TEST (SampleFifo, SetNumChannelsMakesEmptySilentRings)
{
    SampleFifo fifo;
    fifo.setNumChannels (6);

    ASSERT_EQ (fifo.getNumChannels(), 6u);
    EXPECT_EQ (fifo.getRing (6), nullptr);

    for (juce::uint64 k = 0; k < 6; ++k)
    {
        ASSERT_NE (fifo.getRing (k), nullptr);
        EXPECT_EQ (fifo.getRing (k)->getCapacity(), capacity);
        EXPECT_EQ (fifo.getRing (k)->getNumReadable(), 0u);
    }

    // Shrinking the count removes the rings past the new count.
    fifo.setNumChannels (2);
    EXPECT_EQ (fifo.getNumChannels(), 2u);
    EXPECT_EQ (fifo.getRing (2), nullptr);

    // clear removes every ring, unlike reset, which keeps them.
    fifo.clear();
    EXPECT_EQ (fifo.getNumChannels(), 0u);
    EXPECT_EQ (fifo.getRing (0), nullptr);
}

TEST (SampleFifo, ResetEmptiesRingsAndKeepsChannelCount)
{
    SampleFifo fifo;
    fifo.setNumChannels (2);
    std::vector<float> a (700, 0.5f), b (700, -0.5f);
    const float* channels[] = { a.data(), b.data() };
    fifo.write (channels, 2, 700);
    ASSERT_EQ (fifo.getNumReady(), 700u);

    // reset empties each ring and puts both indices back to zero.
    fifo.reset();

    EXPECT_EQ (fifo.getNumChannels(), 2u);
    EXPECT_EQ (fifo.getNumReady(), 0u);
    EXPECT_EQ (fifo.getRing (0)->getWritePosition(), 0u);
    EXPECT_EQ (fifo.getRing (0)->getReadPosition(), 0u);
    EXPECT_FALSE (fifo.getRing (1)->isFull());
}

TEST (SampleFifo, ReadyCountIsTheSmallestOverAllRings)
{
    SampleFifo fifo;
    fifo.setNumChannels (3);
    std::vector<float> block (400, 1.0f);
    const float* channels[] = { block.data(), block.data(), block.data() };
    fifo.write (channels, 3, 400);

    std::vector<float> out (150);
    // Ring 1 drops to 250 while the others still hold 400; the ready count is the smallest, 250.
    fifo.getRing (1)->read (out.data(), 150);

    EXPECT_EQ (fifo.getNumReady(), 250u);
}

TEST (SampleFifo, NullSourceEntriesArePassedOver)
{
    SampleFifo fifo;
    fifo.setNumChannels (2);
    std::vector<float> first (8, 1.0f), second (8, 2.0f);
    const float* channels[] = { nullptr, first.data(), nullptr, second.data() };

    // The null entries are passed over, so the first non-null source feeds ring 0 and the second
    // feeds ring 1.
    fifo.write (channels, 4, 8);

    float out[8];
    ASSERT_EQ (fifo.getRing (0)->read (out, 8), 8u);
    EXPECT_EQ (out[7], 1.0f);
    ASSERT_EQ (fifo.getRing (1)->read (out, 8), 8u);
    EXPECT_EQ (out[7], 2.0f);
}

// The source array holds exactly one pointer on the heap: reading a second one
// would be caught by the address sanitiser.
TEST (SampleFifo, FewerSourceChannelsThanRingsGiveSilenceAndStayAligned)
{
    SampleFifo fifo;
    fifo.setNumChannels (6);
    std::vector<float> mono (256, 0.25f);
    // A heap array of exactly one pointer, so touching a second entry is a real out-of-bounds
    // access.
    auto channels = std::make_unique<const float*[]> (1);
    channels[0] = mono.data();

    fifo.write (channels.get(), 1, 256);

    // Rings without a source still receive 256 samples, so every ring advances alike and the ready
    // count is 256.
    EXPECT_EQ (fifo.getNumReady(), 256u);

    std::vector<float> out (256);
    fifo.getRing (0)->read (out.data(), 256);
    EXPECT_EQ (out.front(), 0.25f);

    for (juce::uint64 k = 1; k < 6; ++k)
    {
        // Prefilled with 1, so the check proves zeros were written rather than left over.
        std::fill (out.begin(), out.end(), 1.0f);
        ASSERT_EQ (fifo.getRing (k)->read (out.data(), 256), 256u);
        EXPECT_EQ (*std::max_element (out.begin(), out.end()), 0.0f) << "ring " << k;
        EXPECT_EQ (*std::min_element (out.begin(), out.end()), 0.0f) << "ring " << k;
    }
}

TEST (SampleFifo, NegativeOrZeroBlockStoresNothing)
{
    SampleFifo fifo;
    fifo.setNumChannels (2);
    float s[1] = { 1.0f };
    const float* channels[] = { s, s };

    // Zero and negative sample counts are both treated as nothing to store.
    fifo.write (channels, 2, 0);
    fifo.write (channels, 2, -5);

    EXPECT_EQ (fifo.getNumReady(), 0u);
}

TEST (SampleRing, SkipDropsQueuedSamples)
{
    SampleRing ring (16);
    const float block[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    ring.write (block, 16);
    ASSERT_TRUE (ring.isFull());

    // skip discards the oldest queued samples. After dropping 5, the next read starts at value 6.
    EXPECT_EQ (ring.skip (5), 5u);
    EXPECT_FALSE (ring.isFull());

    float out[2];
    ASSERT_EQ (ring.read (out, 2), 2u);
    EXPECT_EQ (out[0], 6.0f);
    // skip is capped at what is queued: 16 - 5 - 2 = 9.
    EXPECT_EQ (ring.skip (100), 9u);
    EXPECT_EQ (ring.getNumReadable(), 0u);
}
} // namespace
