// The waveform texture's rows: the row encoding of a known thumbnail, uploads
// only of what changed, merged levels, and handing pairs out among takes.
#include "arrangement/loops/waveform_rows.h"
#include "model/audio_clip.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/dyn_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using event_surface::waveform_rows;
using upload = kiv::render::pass::stream_waveform_texture_data;

struct rows_fixture : ::testing::Test
{
    vyr::test::offline_song song;
    kiv::dyn_arena arena;
    waveform_rows rows;

    /// A take whose level-0 entry i is (i / 4, 2i) for i below n, held to a byte.
    std::shared_ptr<Score::Clip> take(int n)
    {
        auto clip = std::make_shared<Audio::Clip>(song.song->clipRegistry, 1);
        clip->minMaxThumbnail.init(8 * n, true);
        grow(*clip, 0, n);
        return clip;
    }
    static void grow(Score::Clip& clip, int from, int to)
    {
        auto& levels = static_cast<Audio::Clip&>(clip).minMaxThumbnail.levels;
        for (int i = from; i < to; ++i)
        {
            levels[0].push_back({ static_cast<unsigned char>(std::min(i / 4, 255)),
                                  static_cast<unsigned char>(std::min(2 * i, 255)) });
            // The coarser levels climb as the thumbnail processor does.
            for (std::size_t k = 1; k < levels.size() && levels[k - 1].size() % 2 == 0; ++k)
            {
                const auto a = levels[k - 1][levels[k - 1].size() - 2], b = levels[k - 1][levels[k - 1].size() - 1];
                levels[k].push_back({ std::max(a.first, b.first), std::max(a.second, b.second) });
            }
        }
    }
    static const Audio::MinMaxThumbnail& thumb(const std::shared_ptr<Score::Clip>& clip)
    {
        return static_cast<Audio::Clip&>(*clip).minMaxThumbnail;
    }
    std::vector<upload> uploads(const std::shared_ptr<Score::Clip>& clip, int level,
                                std::optional<waveform_rows::row_pair>* got = nullptr)
    {
        auto passes = kiv::render::make_pass_list(arena);
        const auto pair = rows.rows_for(clip, thumb(clip), level, passes, arena);
        if (got != nullptr)
            *got = pair;
        std::vector<upload> out;
        for (auto& p : passes)
            if (auto* u = std::get_if<upload>(&p))
                out.push_back(*u);
        return out;
    }
};

TEST_F(rows_fixture, a_take_fills_a_row_pair_once_and_then_only_what_it_grew)
{
    auto clip = take(100);
    std::optional<waveform_rows::row_pair> pair;
    auto first = uploads(clip, 0, &pair);
    ASSERT_TRUE(pair);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].row, std::uint32_t(2 * pair->pair)) << "below zero in the even row";
    EXPECT_EQ(first[1].row, std::uint32_t(2 * pair->pair + 1)) << "above zero in the odd row";
    ASSERT_EQ(first[0].samples.size(), 100u);
    EXPECT_EQ(first[0].column, 0u);
    EXPECT_EQ(first[0].samples[7], 1);
    EXPECT_EQ(first[1].samples[7], 14);
    EXPECT_EQ(pair->entries, 100u);

    rows.next_frame(nullptr);
    EXPECT_TRUE(uploads(clip, 0).empty()) << "nothing changed, nothing uploaded";

    grow(*clip, 100, 103);
    auto grown = uploads(clip, 0, &pair);
    ASSERT_EQ(grown.size(), 2u);
    EXPECT_EQ(grown[1].column, 100u) << "a recording take appends";
    EXPECT_EQ(grown[1].samples.size(), 3u);
    EXPECT_EQ(pair->entries, 103u);

    auto coarser = uploads(clip, 1, &pair);
    ASSERT_EQ(coarser.size(), 2u) << "another level is another pair";
    EXPECT_EQ(coarser[0].samples.size(), 51u);
    EXPECT_EQ(coarser[1].samples[3], 14) << "max of entries 6 and 7 above zero";

    // Replaced entries (a thumbnail read back from its file) upload again from column 0,
    // as many as before but different ones as well as fewer.
    auto& level0 = static_cast<Audio::Clip&>(*clip).minMaxThumbnail.levels[0];
    level0.assign(std::vector<Audio::MinMax>(103, { 5, 6 }));
    auto same_count = uploads(clip, 0, &pair);
    ASSERT_EQ(same_count.size(), 2u) << "as many entries, but not the ones uploaded";
    EXPECT_EQ(same_count[0].column, 0u);
    ASSERT_EQ(same_count[0].samples.size(), 103u);
    EXPECT_EQ(same_count[0].samples[7], 5);
    EXPECT_EQ(same_count[1].samples[7], 6);
    EXPECT_EQ(pair->entries, 103u);

    level0.assign({ { 9, 9 } });
    auto replaced = uploads(clip, 0, &pair);
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_EQ(replaced[0].column, 0u);
    EXPECT_EQ(pair->entries, 1u);

    rows.next_frame(&arena);
    EXPECT_EQ(uploads(clip, 1).size(), 2u) << "a new texture needs every row again";
}

TEST_F(rows_fixture, levels_past_the_pyramid_merge_and_long_takes_fit_a_row)
{
    auto clip = take(1024);
    auto merged = uploads(clip, 8);
    ASSERT_EQ(merged.size(), 2u);
    ASSERT_EQ(merged[0].samples.size(), 4u) << "256 level-0 entries per texel";
    EXPECT_EQ(merged[0].samples[0], 63) << "the largest of entries 0 to 255";
    EXPECT_EQ(merged[0].samples[1], 127);
    EXPECT_EQ(merged[1].samples[2], 255);

    EXPECT_EQ(waveform_rows::level_for(8, 1000), 0);
    EXPECT_EQ(waveform_rows::level_for(9, 1000), 1) << "never more than one entry per pixel";
    EXPECT_EQ(waveform_rows::level_for(1, 8192 * 8 + 1), 1) << "a take longer than a row at level 0";
    EXPECT_EQ(waveform_rows::level_for(1, 44100.0 * 600), 9) << "ten minutes";
}

TEST_F(rows_fixture, pairs_go_to_the_takes_drawn_and_the_oldest_is_reused)
{
    std::vector<std::shared_ptr<Score::Clip>> takes;
    for (int i = 0; i < waveform_rows::pairs + 1; ++i)
        takes.push_back(take(4));
    std::optional<waveform_rows::row_pair> pair;
    for (int i = 0; i < waveform_rows::pairs; ++i)
    {
        uploads(takes[std::size_t(i)], 0, &pair);
        ASSERT_TRUE(pair);
    }
    uploads(takes.back(), 0, &pair);
    EXPECT_FALSE(pair) << "every pair is drawn in this frame";

    rows.next_frame(nullptr);
    uploads(takes[5], 0, &pair); // drawn again: kept
    const int kept = pair->pair;
    EXPECT_EQ(uploads(takes.back(), 0, &pair).size(), 2u);
    ASSERT_TRUE(pair);
    EXPECT_NE(pair->pair, kept);
    EXPECT_TRUE(uploads(takes[5], 0).empty());
}

} // namespace
