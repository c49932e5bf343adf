#include "model/realtime_thread.h"
#include "model/stereo_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Audio::StereoBuffer;

std::vector<float> ramp(int n, float scale)
{
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = scale * static_cast<float>(i);
    return v;
}

TEST(StereoBufferAppend, AppendsAfterTheWrittenFramesAcrossChunks)
{
    Audio::StereoPool pool(4, 4);
    auto buffer = pool.newBuffer();
    const auto left = ramp(70000, 1.0f);
    const auto right = ramp(70000, -1.0f);
    EXPECT_EQ(buffer->append(left.data(), right.data(), 1000), 1000);
    EXPECT_EQ(buffer->append(left.data() + 1000, right.data() + 1000, 69000), 69000);
    ASSERT_EQ(buffer->frames.load(), 70000);
    EXPECT_NE(buffer->chunks[1], nullptr);
    EXPECT_EQ(buffer->chunks[2], nullptr);
    for (int f : { 0, 999, 1000, 65535, 65536, 69999 })
    {
        EXPECT_EQ(buffer->sample(0, f), static_cast<float>(f)) << f;
        EXPECT_EQ(buffer->sample(1, f), -static_cast<float>(f)) << f;
    }
}

TEST(StereoBufferAppend, StopsAtTheCapacityAndAtAnExhaustedPoolOnTheAudioThread)
{
    Audio::StereoPool pool(2, 4);
    auto buffer = pool.newBuffer();
    buffer->zero(0, StereoBuffer::capacity - 10);
    const auto samples = ramp(100, 0.5f);
    // Cut at the capacity.
    EXPECT_EQ(buffer->append(samples.data(), samples.data(), 100), 10);
    EXPECT_EQ(buffer->frames.load(), StereoBuffer::capacity);
    EXPECT_EQ(buffer->sample(1, StereoBuffer::capacity - 1), 4.5f);

    Audio::StereoPool small(1, 2);
    auto first = small.newBuffer();
    auto second = small.newBuffer();
    first->append(samples.data(), samples.data(), 100); // takes the only chunk
    Utility::RealtimeScope realtime;
    EXPECT_EQ(second->append(samples.data(), samples.data(), 100), 0);
    EXPECT_EQ(second->frames.load(), 0);
}

TEST(StereoBufferChannels, KnowsWhetherEveryWriteWasTheSameOnBothChannels)
{
    Audio::StereoPool pool(4, 8);
    const auto up = ramp(1000, 1.0f);
    auto other = ramp(1000, 1.0f);
    other[999] = -1.0f; // one sample apart, at the end
    juce::AudioBuffer<float> same(2, 1000), apart(2, 1000);
    for (int c = 0; c < 2; ++c)
        same.copyFrom(c, 0, up.data(), 1000);
    apart.copyFrom(0, 0, up.data(), 1000);
    apart.copyFrom(1, 0, other.data(), 1000);

    auto empty = pool.newBuffer();
    EXPECT_TRUE(empty->channelsIdentical());

    auto appended = pool.newBuffer();
    appended->append(up.data(), up.data(), 1000);
    appended->append(up.data(), ramp(1000, 1.0f).data(), 1000); // equal samples from another array
    appended->zero(3000, 10);
    EXPECT_TRUE(appended->channelsIdentical());
    appended->append(up.data(), other.data(), 1000);
    EXPECT_FALSE(appended->channelsIdentical());

    auto recorded = pool.newBuffer();
    recorded->copyFrom(0, same, 1000);
    EXPECT_TRUE(recorded->channelsIdentical());
    recorded->copyFrom(1000, apart, 1000);
    EXPECT_FALSE(recorded->channelsIdentical());
    recorded->copyFrom(0, same, 1000); // an overwrite with the same samples on both
    EXPECT_FALSE(recorded->channelsIdentical()) << "frames 1000 on still differ";

    EXPECT_FALSE(pool.copyBuffer(recorded)->channelsIdentical());
    EXPECT_TRUE(pool.copyBuffer(empty)->channelsIdentical());
}

} // namespace
