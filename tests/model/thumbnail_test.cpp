#include "model/realtime_thread.h"
#include "model/stereo_pool.h"
#include "model/thumbnail_file.h"
#include "model/thumbnail_processor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Audio::MinMax;
using Audio::MinMaxThumbnail;
using Audio::RmsThumbnail;
using Audio::ThumbnailProcessor;

struct Built
{
    MinMaxThumbnail minMax;
    RmsThumbnail rms;
};

/// Thumbnails of mono samples fed as stereo frames with left = right.
Built built(const std::vector<float>& mono, int reserve = 4096)
{
    Built b;
    b.minMax.init(reserve, true);
    b.rms.init(reserve, false);
    ThumbnailProcessor processor(&b.minMax, &b.rms);
    processor.addBlock(mono.data(), mono.data(), static_cast<int>(mono.size()));
    return b;
}

TEST(Thumbnail, EntriesMeasureHowFarAGroupWentBelowAndAboveZero)
{
    struct Case { const char* what; float left; float right; float other; MinMax entry; };
    for (const auto& c : { Case { "half scale above", 0.5f, 0.5f, 0.5f, { 0, 127 } },
                           Case { "cancelling channels", 1.0f, -1.0f, 0.0f, { 0, 0 } },
                           Case { "both ways", -1.0f, -1.0f, 1.0f, { 255, 255 } },
                           Case { "beyond full scale", 3.0f, 3.0f, -7.0f, { 255, 255 } },
                           Case { "silence", 0.0f, 0.0f, 0.0f, { 0, 0 } } })
    {
        std::vector<float> left(8, c.left), right(8, c.right);
        left[7] = right[7] = c.other;
        MinMaxThumbnail minMax;
        minMax.init(8, true);
        ThumbnailProcessor processor(&minMax);
        processor.addBlock(left.data(), right.data(), 8);
        ASSERT_EQ(minMax.levels[0].size(), 1u) << c.what;
        EXPECT_EQ(minMax.levels[0][0], c.entry) << c.what;
    }
}

TEST(Thumbnail, NotANumberCountsAsSilence)
{
    std::vector<float> samples(8, std::nanf(""));
    samples[0] = 0.5f;
    const auto b = built(samples);
    EXPECT_EQ(b.minMax.levels[0][0], (MinMax { 0, 127 }));
}

TEST(Thumbnail, EveryLevelMergesTwoEntriesOfTheLevelBelow)
{
    EXPECT_TRUE(built(std::vector<float>(7, 0.1f)).minMax.levels[0].empty());

    std::vector<float> sixteen(16, 0.0f);
    sixteen[3] = 0.5f;  // first group
    sixteen[12] = -1.0f; // second group
    const auto b = built(sixteen);
    ASSERT_EQ(b.minMax.levels[0].size(), 2u);
    ASSERT_EQ(b.minMax.levels[1].size(), 1u);
    EXPECT_EQ(b.minMax.levels[1][0], (MinMax { 255, 127 }));
    EXPECT_TRUE(b.minMax.levels[2].empty());
    EXPECT_EQ(b.minMax.samples.load(), 16);

    const auto pyramid = built(std::vector<float>(1024, 0.25f));
    const std::size_t expected[] = { 128, 64, 32, 16, 8, 4, 2 };
    ASSERT_EQ(pyramid.minMax.levels.size(), 7u);
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_EQ(pyramid.minMax.levels[k].size(), expected[k]) << "level " << k;
    EXPECT_TRUE(pyramid.rms.levels[0].empty()) << "nothing fills the RMS thumbnail";
}

TEST(Thumbnail, BlocksOfAnySizeGiveTheSameEntries)
{
    std::vector<float> mono(20003);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<float>((i * 7919) % 200) / 100.0f - 1.0f;
    const auto whole = built(mono, 20003);

    MinMaxThumbnail minMax;
    minMax.init(20003, true);
    ThumbnailProcessor processor(&minMax);
    // 3 samples left over, then one block larger than the ring: no sample may be lost.
    processor.addBlock(mono.data(), mono.data(), 3);
    processor.addBlock(mono.data() + 3, mono.data() + 3, 10000);
    processor.addBlock(mono.data() + 10003, mono.data() + 10003, 10000);
    EXPECT_EQ(minMax.samples.load(), whole.minMax.samples.load());
    EXPECT_EQ(minMax.samples.load(), 20000);
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_EQ(minMax.levels[k].to_vector(), whole.minMax.levels[k].to_vector()) << "level " << k;
}

TEST(Thumbnail, ARetargetedProcessorCarriesUnreadSamplesOver)
{
    MinMaxThumbnail first, second;
    first.init(64, true);
    second.init(64, true);
    ThumbnailProcessor processor(&first);
    std::vector<float> ones(12, 1.0f);
    processor.addBlock(ones.data(), ones.data(), 12);
    processor.retarget(&second, nullptr);
    EXPECT_EQ(processor.added, 0);
    processor.addBlock(ones.data(), ones.data(), 4);
    processor.finish();
    EXPECT_EQ(first.levels[0].size(), 1u);
    EXPECT_EQ(second.levels[0].size(), 1u) << "4 carried over + 4 new";
}

TEST(Thumbnail, TheRoomInitReservesHoldsOnEveryLevel)
{
    // A take recorded on the audio thread may fill every level as far as init reserved it.
    MinMaxThumbnail minMax;
    minMax.init(8 * 5000, true);
    Utility::RealtimeScope realtime;
    for (std::size_t k = 0; k < minMax.levels.size(); ++k)
        for (int i = 0; i < (5000 >> k); ++i)
            ASSERT_TRUE(minMax.levels[k].push_back({ 1, 2 })) << "level " << k << " entry " << i;
}

TEST(Thumbnail, GrowingPastTheReservedRoomNeverAllocatesOnTheAudioThread)
{
    MinMaxThumbnail minMax;
    minMax.init(8 * 10, true);
    auto& level = minMax.levels[0];
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(level.push_back({ 1, 1 }));
    const auto reserved = level.size();
    std::size_t refusedAt = 0;
    {
        Utility::RealtimeScope realtime;
        // The first block holds 256 entries whatever was reserved; past it the audio thread gets no more.
        while (level.push_back({ 2, 2 }))
            ;
        refusedAt = level.size();
        EXPECT_FALSE(level.push_back({ 3, 3 }));
    }
    EXPECT_GE(refusedAt, reserved);
    // Once refused, the level stays as it is, so its entries keep their places.
    EXPECT_FALSE(level.push_back({ 4, 4 }));
    EXPECT_EQ(level.size(), refusedAt);

    RmsThumbnail rms;
    rms.init(0, false);
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(rms.levels[0].push_back(static_cast<unsigned char>(i)));
    EXPECT_EQ(rms.levels[0][4999], static_cast<unsigned char>(4999 % 256));
}

// A view reads the growing thumbnail while the recorder appends well past
// its reservation; under the sanitizers this shows any race.
TEST(Thumbnail, AReaderSeesOnlyCompleteEntriesWhileTheLevelGrows)
{
    Audio::ThumbnailLevel<MinMax> level;
    level.reserve(16);
    std::atomic<bool> done { false };
    std::atomic<long> mismatches { 0 };
    std::thread reader([&] {
        while (!done.load())
        {
            const std::size_t n = level.size();
            for (std::size_t i = 0; i < n; i += 97)
                if (level[i].first != static_cast<unsigned char>(i % 251))
                    mismatches.fetch_add(1);
        }
    });
    for (std::size_t i = 0; i < 200000; ++i)
        level.push_back({ static_cast<unsigned char>(i % 251), 0 });
    done = true;
    reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(level.size(), 200000u);
}

TEST(ThumbnailFile, LayoutAndRoundTrip)
{
    MinMaxThumbnail minMax;
    minMax.init(16, true);
    minMax.samples = 16;
    minMax.levels[0].assign({ { 1, 2 }, { 3, 4 } });
    minMax.levels[1].assign({ { 3, 4 } });
    const auto bytes = Audio::thumbnail_bytes(minMax);
    ASSERT_EQ(bytes.size(), 70u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8), (std::vector<std::uint8_t> { 16, 0, 0, 0, 7, 0, 0, 0 }));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 20),
              (std::vector<std::uint8_t> { 2, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4 }));

    RmsThumbnail rms;
    rms.init(0, false);
    EXPECT_EQ(Audio::thumbnail_bytes(rms).size(), 16u);

    MinMaxThumbnail read;
    read.init(16, true);
    ASSERT_TRUE(Audio::read_thumbnail(read, bytes));
    EXPECT_EQ(read.samples.load(), 16);
    EXPECT_EQ(read.levels[0].to_vector(), minMax.levels[0].to_vector());
    EXPECT_EQ(read.levels[1].to_vector(), minMax.levels[1].to_vector());

    // A file with more levels than the thumbnail has is read as far as it has.
    RmsThumbnail oneLevel;
    oneLevel.init(16, false);
    std::vector<std::uint8_t> twoLevels { 9, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 42, 1, 0, 0, 0, 0, 0, 0, 0, 7 };
    ASSERT_TRUE(Audio::read_thumbnail(oneLevel, twoLevels));
    EXPECT_EQ(oneLevel.levels[0].to_vector(), (std::vector<unsigned char> { 42 }));
}

TEST(ThumbnailFile, CountsAreBoundedByTheFile)
{
    struct Case { const char* what; std::vector<std::uint8_t> bytes; };
    for (const auto& c : {
             Case { "empty", {} },
             Case { "header cut short", { 16, 0, 0 } },
             Case { "level count cut short", { 16, 0, 0, 0, 7, 0 } },
             Case { "huge entry count", { 0, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0f, 1, 2 } },
             Case { "negative entry count", { 0, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } },
             Case { "entries cut short", { 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3 } },
             Case { "negative level count", { 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff } },
         })
    {
        MinMaxThumbnail thumbnail;
        thumbnail.init(64, true);
        thumbnail.levels[0].assign({ { 9, 9 } });
        EXPECT_FALSE(Audio::read_thumbnail(thumbnail, c.bytes)) << c.what;
        EXPECT_EQ(thumbnail.levels[0].size(), 1u) << c.what << ": left unchanged";
    }
}

TEST(Thumbnail, AWholeBufferIsBuiltChunkByChunk)
{
    Audio::StereoPool pool(4, 4);
    auto buffer = pool.newBuffer();
    juce::AudioBuffer<float> block(2, 70003);
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample(0, i, (i / 8) % 2 == 0 ? 0.5f : -0.5f), block.setSample(1, i, block.getSample(0, i));
    buffer->copyFrom(0, block, 70003);
    MinMaxThumbnail minMax;
    RmsThumbnail rms;
    minMax.init(70003, true);
    rms.init(70003, false);
    Audio::build_thumbnails(*buffer, minMax, rms);
    EXPECT_EQ(minMax.samples.load(), 70000);
    ASSERT_EQ(minMax.levels[0].size(), 8750u);
    EXPECT_EQ(minMax.levels[0][8192], (MinMax { 0, 127 })) << "an entry of the second chunk";
    EXPECT_EQ(minMax.levels[0][8193], (MinMax { 127, 0 }));
}

TEST(Thumbnail, ItsVersionChangesWithEveryChangeOfItsContent)
{
    // Each case ends with levels of the sizes they began with, or with a
    // copy of the same entries: only the version can tell the difference.
    const std::vector<float> quiet(64, 0.25f), loud(64, 0.75f);
    struct Case
    {
        const char* what;
        void (*change)(MinMaxThumbnail&, const std::vector<float>& other);
        bool changes;
    };
    const Case cases[] {
        { "nothing", [](MinMaxThumbnail&, const std::vector<float>&) {}, false },
        { "read without change", [](MinMaxThumbnail& t, const std::vector<float>&) { (void)Audio::thumbnail_bytes(t); }, false },
        { "an entry appended", [](MinMaxThumbnail& t, const std::vector<float>&) { t.levels[0].push_back({ 1, 1 }); }, true },
        { "entries assigned", [](MinMaxThumbnail& t, const std::vector<float>&) { t.levels[0].assign(t.levels[0].to_vector()); }, true },
        { "rebuilt from other samples",
          [](MinMaxThumbnail& t, const std::vector<float>& other) {
              t.clear();
              t.init(4096, true);
              ThumbnailProcessor(&t).addBlock(other.data(), other.data(), static_cast<int>(other.size()));
          },
          true },
        { "copied from another", [](MinMaxThumbnail& t, const std::vector<float>& other) { t = built(other).minMax; }, true },
        { "levels swapped with another",
          [](MinMaxThumbnail& t, const std::vector<float>& other) {
              auto b = built(other);
              std::swap(t.levels, b.minMax.levels);
          },
          true },
        { "read from its own bytes",
          [](MinMaxThumbnail& t, const std::vector<float>&) { ASSERT_TRUE(Audio::read_thumbnail(t, Audio::thumbnail_bytes(t))); },
          true },
    };
    for (const auto& c : cases)
    {
        auto b = built(quiet);
        const auto before = b.minMax.version();
        c.change(b.minMax, loud);
        EXPECT_EQ(b.minMax.version() != before, c.changes) << c.what;
    }
    // A level moved elsewhere keeps its version there: the entries are the same.
    auto b = built(quiet);
    const auto lineage = b.minMax.levels[0].lineage();
    const auto moved = std::move(b.minMax.levels[0]);
    EXPECT_EQ(moved.lineage(), lineage);
    EXPECT_NE(b.minMax.levels[0].lineage(), lineage);
}

} // namespace
