#include "model/mpsc_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Stamp
{
    int producer = -1;
    int sequence = -1;
};

// Two producers and a draining thread at full speed: every accepted command
// arrives once, each producer's in the order it posted them, and a producer
// told "full" retries rather than waiting inside the ring.
TEST(MpscRing, TwoProducersAndADrainingThreadKeepOrder)
{
    Utility::MpscRing<Stamp, 64> ring;
    constexpr int perProducer = 200000;
    std::atomic<int> finished { 0 };
    std::atomic<long> rejections { 0 };

    const auto produce = [&](int producer) {
        for (int i = 0; i < perProducer; ++i)
            while (!ring.push(Stamp { producer, i }))
                rejections.fetch_add(1, std::memory_order_relaxed);
        finished.fetch_add(1);
    };

    std::vector<int> next(2, 0);
    bool inOrder = true;
    long received = 0;
    std::thread consumer([&] {
        const auto take = [&](const Stamp& stamp) {
            inOrder = inOrder && stamp.sequence == next[std::size_t(stamp.producer)];
            next[std::size_t(stamp.producer)] = stamp.sequence + 1;
            ++received;
        };
        while (finished.load() < 2)
            ring.drain(take);
        ring.drain(take);
    });
    std::thread a(produce, 0);
    std::thread b(produce, 1);
    a.join();
    b.join();
    consumer.join();

    EXPECT_TRUE(inOrder);
    EXPECT_EQ(received, 2L * perProducer);
    EXPECT_EQ(next[0], perProducer);
    EXPECT_EQ(next[1], perProducer);
}

TEST(MpscRing, DrainTakesOnlyWhatWasReservedBeforeIt)
{
    Utility::MpscRing<int, 4> ring;
    ASSERT_TRUE(ring.push(1));
    ASSERT_TRUE(ring.push(2));
    std::vector<int> seen;
    // A command posted while draining waits for the next drain.
    ring.drain([&](int value) {
        seen.push_back(value);
        if (value == 1)
            EXPECT_TRUE(ring.push(3));
    });
    EXPECT_EQ(seen, (std::vector<int> { 1, 2 }));
    ring.drain([&](int value) { seen.push_back(value); });
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 3 }));
}

TEST(MpscRing, FullRingRejectsAndNeverOverwrites)
{
    Utility::MpscRing<int, 4> ring;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ring.push(i));
    EXPECT_FALSE(ring.push(99));
    std::vector<int> seen;
    ring.drain([&](int value) { seen.push_back(value); });
    EXPECT_EQ(seen, (std::vector<int> { 0, 1, 2, 3 }));
    // Round and round: the ring wraps many times without losing a slot.
    for (int lap = 0; lap < 100; ++lap)
    {
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(ring.push(lap * 4 + i));
        ASSERT_FALSE(ring.push(-1));
        int expected = lap * 4;
        ring.drain([&](int value) { EXPECT_EQ(value, expected++); });
        EXPECT_EQ(expected, lap * 4 + 4);
    }
}

} // namespace
