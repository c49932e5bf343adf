#include "model/realtime_thread.h"
#include "model/stereo_pool.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using Audio::StereoBuffer;
using Audio::StereoPool;

namespace {

juce::AudioBuffer<float> ramp(int frames, float offset = 0.0f)
{
    juce::AudioBuffer<float> buffer(2, frames);
    for (int i = 0; i < frames; ++i)
    {
        buffer.setSample(0, i, offset + static_cast<float>(i));
        buffer.setSample(1, i, -(offset + static_cast<float>(i)));
    }
    return buffer;
}

int occupiedSlots(const StereoBuffer& buffer)
{
    int n = 0;
    while (n < StereoBuffer::slotCount && buffer.chunks[std::size_t(n)] != nullptr)
        ++n;
    return n;
}

} // namespace

TEST(StereoBuffer, WritesAndReadsBackBothChannels)
{
    StereoPool pool(8, 8);
    auto buffer = pool.newBuffer();
    buffer->copyFrom(0, ramp(100), 100);
    EXPECT_EQ(buffer->frames.load(), 100);
    EXPECT_EQ(occupiedSlots(*buffer), 1);

    juce::AudioBuffer<float> out(2, 100);
    buffer->copyTo(0, out, 0, 100);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(out.getSample(0, i), static_cast<float>(i));
        ASSERT_EQ(out.getSample(1, i), -static_cast<float>(i));
    }
}

TEST(StereoBuffer, WriteBeyondTheEndFillsTheGapWithSilence)
{
    StereoPool pool(8, 8);
    auto buffer = pool.newBuffer();
    buffer->copyFrom(0, ramp(100, 1.0f), 100);
    buffer->copyFrom(100000, ramp(10, 5.0f), 10);
    EXPECT_EQ(buffer->frames.load(), 100010);
    EXPECT_EQ(occupiedSlots(*buffer), 2);
    EXPECT_EQ(buffer->sample(0, 99), 100.0f);
    EXPECT_EQ(buffer->sample(0, 100), 0.0f);
    EXPECT_EQ(buffer->sample(1, 99999), 0.0f);
    EXPECT_EQ(buffer->sample(0, 100000), 5.0f);
    EXPECT_EQ(buffer->sample(1, 100009), -14.0f);
}

TEST(StereoBuffer, ChunkBoundariesAndCapacity)
{
    StereoPool pool(4, 8);
    struct Case
    {
        int dest, n, expectedFrames, expectedSlots;
    };
    const int cap = StereoBuffer::capacity;
    const Case cases[] = {
        { 0, 65536, 65536, 1 },
        { 0, 65537, 65537, 2 },
        { 0, 0, 0, 0 },
        { 0, -5, 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto buffer = pool.newBuffer();
        buffer->copyFrom(c.dest, ramp(std::max(c.n, 1)), c.n);
        EXPECT_EQ(buffer->frames.load(), c.expectedFrames) << c.dest << "+" << c.n;
        EXPECT_EQ(occupiedSlots(*buffer), c.expectedSlots) << c.dest << "+" << c.n;
    }

    // A write that starts past the capacity does nothing.
    auto beyond = pool.newBuffer();
    beyond->copyFrom(cap + 1, ramp(10), 10);
    EXPECT_EQ(beyond->frames.load(), 0);
    EXPECT_EQ(occupiedSlots(*beyond), 0);
}

TEST(StereoBuffer, WriteNearCapacityIsCutAtTheCapacity)
{
    // Needs every slot of one buffer, so the pool grows as the gap is filled.
    StereoPool pool(1, 2);
    auto buffer = pool.newBuffer();
    buffer->copyFrom(StereoBuffer::capacity - 52, ramp(100), 100);
    EXPECT_EQ(buffer->frames.load(), StereoBuffer::capacity);
    EXPECT_EQ(buffer->sample(0, StereoBuffer::capacity - 1), 51.0f);
    EXPECT_EQ(occupiedSlots(*buffer), StereoBuffer::slotCount);
}

TEST(StereoBuffer, ReleasingTheLastHolderReturnsChunksAndRecord)
{
    StereoPool pool(8, 4);
    const int freeChunks = pool.chunkPool.freeCount();
    const int freeRecords = pool.bufferPool.freeCount();
    {
        auto buffer = pool.newBuffer();
        buffer->zero(0, 131072);
        EXPECT_EQ(pool.chunkPool.freeCount(), freeChunks - 2);
        auto another = buffer;
        buffer.reset();
        EXPECT_EQ(pool.chunkPool.freeCount(), freeChunks - 2);
    }
    EXPECT_EQ(pool.chunkPool.freeCount(), freeChunks);
    EXPECT_EQ(pool.bufferPool.freeCount(), freeRecords);
}

TEST(StereoBuffer, ARewriteThatLowersTheFrameCountStillReturnsEveryChunk)
{
    StereoPool pool(8, 4);
    const int freeChunks = pool.chunkPool.freeCount();
    {
        auto buffer = pool.newBuffer();
        buffer->zero(0, 100000);
        buffer->copyFrom(0, ramp(10), 10);
        EXPECT_EQ(buffer->frames.load(), 10);
    }
    EXPECT_EQ(pool.chunkPool.freeCount(), freeChunks);
}

TEST(StereoPool, CopyBufferCopiesWholeChunksAndTheFrameCount)
{
    StereoPool pool(8, 4);
    auto source = pool.newBuffer();
    source->copyFrom(0, ramp(70000), 70000);
    auto copy = pool.copyBuffer(source);
    EXPECT_EQ(copy->frames.load(), 70000);
    EXPECT_EQ(occupiedSlots(*copy), 2);
    EXPECT_NE(copy->chunks[0], source->chunks[0]);
    EXPECT_EQ(copy->sample(0, 69999), 69999.0f);
}

TEST(StereoPool, GrowsOnlyBelowAThirdFree)
{
    struct Case
    {
        int free, expectedTotal;
    };
    const Case cases[] = { { 86, 256 }, { 85, 512 } };
    for (const auto& c : cases)
    {
        Utility::MemPool<float[16]> pool(256);
        std::vector<void*> taken;
        for (int i = 0; i < 256 - c.free; ++i)
            taken.push_back(pool.take());
        EXPECT_EQ(pool.reserveMemory(), c.expectedTotal == 512) << c.free;
        EXPECT_EQ(pool.totalCount(), c.expectedTotal);
        EXPECT_EQ(pool.segmentCount(), c.expectedTotal == 512 ? 2 : 1);
        for (void* item : taken)
            pool.give(item);
    }
}

TEST(StereoPool, NeverGrowsOnARealtimeThread)
{
    Utility::MemPool<float[16]> pool(2);
    Utility::RealtimeScope realtime;
    EXPECT_NE(pool.take(), nullptr);
    EXPECT_NE(pool.take(), nullptr);
    EXPECT_EQ(pool.take(), nullptr);
    EXPECT_FALSE(pool.reserveMemory());
    EXPECT_EQ(pool.totalCount(), 2);
}

TEST(StereoPool, ExhaustedPoolOnARealtimeThreadCutsTheWriteShort)
{
    StereoPool pool(1, 2);
    auto buffer = pool.newBuffer();
    Utility::RealtimeScope realtime;
    buffer->copyFrom(0, ramp(100), 100);
    buffer->copyFrom(100, ramp(65536), 65536);
    EXPECT_EQ(buffer->frames.load(), 65536);
    EXPECT_EQ(pool.chunkPool.totalCount(), 1);
}

// Buffers taken, written and released on many threads at once: no chunk is
// ever held by two buffers, and every chunk comes back.
TEST(StereoPool, ConcurrentBuffersNeverShareAChunk)
{
    StereoPool pool(16, 16);
    constexpr int threads = 8;
    std::atomic<int> failures { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back([&, t] {
            juce::AudioBuffer<float> block(2, 64);
            for (int round = 0; round < 300; ++round)
            {
                const float mark = static_cast<float>(t * 1000 + round);
                block.clear();
                for (int i = 0; i < 64; ++i)
                    block.setSample(0, i, mark);
                auto buffer = pool.newBuffer();
                buffer->copyFrom(0, block, 64);
                buffer->copyFrom(65536, block, 64); // two chunks
                std::this_thread::yield();
                if (buffer->sample(0, 10) != mark || buffer->sample(0, 65540) != mark)
                    ++failures;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(pool.chunkPool.freeCount(), pool.chunkPool.totalCount());
    EXPECT_EQ(pool.bufferPool.freeCount(), pool.bufferPool.totalCount());
}
