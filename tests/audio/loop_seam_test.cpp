// The seam of a looped take, sample by sample through the device callback:
// the tail crossfades into the head at every wrap and playback goes on right
// after the head's fade, with the region's edges faded over the processor's
// margin; for plain, resampled and stretched takes and for a recorded one.
#include "audio/audio_track_processor.h"
#include "audio/simple_loop_player.h"
#include "tests/support/audio_track_song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Audio::TransportCommand;
using Score::Region;
using vyr::test::audio_track_song;

constexpr double pi = 3.14159265358979323846;
constexpr int pad = Audio::Clip::recordedPad;

/// A take laid out as the players read it: its loop body is [B, E) with
/// crossfades F frames wide on either side of the wrap.
struct take_layout
{
    std::int64_t B, E, F, written;
    std::function<float(std::int64_t)> frame; ///< the take's frame i, inside [0, written)

    float at(std::int64_t i) const { return i >= 0 && i < written ? frame(i) : 0.0f; }

    /// What a looped player outputs at unwrapped read position u: the body
    /// repeats from B + F on, and over [E - F, E + F) the tail fades out
    /// linearly while the head [B - F, B + F) fades in.
    float looped(std::int64_t u) const
    {
        const std::int64_t L = E - B, loopStart = B + F, fadeStart = E - F;
        const std::int64_t x = u < loopStart ? u : (u - loopStart) % L + loopStart;
        if (x < fadeStart)
            return at(x);
        const double a = static_cast<double>(x - fadeStart) / static_cast<double>(2 * F);
        return static_cast<float>((1.0 - a) * at(x) + a * at(x - L));
    }
};

/// The processor's fade of a region [begin, end) (song samples) over m frames on either side of each edge.
double edge_gain(std::int64_t s, std::int64_t begin, std::int64_t end, std::int64_t m)
{
    if (s < begin - m || s >= end + m)
        return 0.0;
    if (s < begin + m)
        return static_cast<double>(s - (begin - m)) / static_cast<double>(2 * m);
    if (s < end - m)
        return 1.0;
    return 1.0 - static_cast<double>(s - (end - m)) / static_cast<double>(2 * m);
}

/// Checks every song sample from before the region to after it against the
/// looped take under the region's edge fades, the read position being the
/// take's pad at the region's first sample.
void expect_seamless(const audio_track_song& s, const take_layout& take, std::int64_t begin, std::int64_t end)
{
    ASSERT_GT(end - begin, pad + 2 * (take.E - take.B)) << "the region must span two wraps";
    for (std::int64_t i = begin - 2 * pad; i < end + 2 * pad; ++i)
    {
        const double expected = edge_gain(i, begin, end, pad) * take.looped(pad + (i - begin));
        ASSERT_NEAR(s.at(i), expected, 2e-5) << "song sample " << i << ", " << (i - begin) << " into the region";
    }
}

/// A level that tells every frame of a take apart.
float code(std::int64_t i)
{
    return 0.001f * static_cast<float>(i % 997 + 1);
}

TEST(LoopSeam, ThePlainPlayerWrapsAlikeInBlocksOfAnySize)
{
    audio_track_song s;
    const int body = 1000;
    const take_layout take { pad, pad + body, pad, pad + body + pad, code };
    const auto clip = s.take(44100.0, 120.0, pad, static_cast<int>(take.written), [](int i) { return code(i); });
    for (const int block : { 64, 100, 256, 999 })
    {
        Audio::SimpleLoopPlayer player(5120);
        player.set(clip->buffer, 44100.0, { pad, pad + body }, pad, 0, false, true);
        juce::AudioBuffer<float> out(2, block);
        for (std::int64_t u = 0; u < 5 * body; u += block)
        {
            out.clear();
            player.processBlock(0, out, block, -1.0, 0);
            for (int i = 0; i < block; ++i)
                ASSERT_NEAR(out.getSample(0, i), take.looped(u + i), 2e-5) << "blocks of " << block << ", frame " << u + i;
        }
    }
}

TEST(LoopSeam, ACrossfadeLongerThanThePlayersBlocksWrapsAlike)
{
    // A take from a song file may have a pad of any length, and a converter
    // reads more frames at once than a block has: the crossfade is then
    // longer than the player's room for one block.
    audio_track_song s;
    const int fade = 3000, body = 20000;
    const take_layout take { fade, fade + body, fade, fade + body + fade, code };
    const auto clip = s.take(44100.0, 120.0, fade, static_cast<int>(take.written), [](int i) { return code(i); });
    Audio::SimpleLoopPlayer player(1024);
    player.set(clip->buffer, 44100.0, { fade, fade + body }, fade, 0, false, true);
    const int block = 7000;
    juce::AudioBuffer<float> out(2, block);
    for (std::int64_t u = 0; u < 3 * body; u += block)
    {
        out.clear();
        player.processBlock(0, out, block, -1.0, 0);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                // Gains stepped in floats over 6000 frames round a little further.
                ASSERT_NEAR(out.getSample(c, i), take.looped(u + i), 1e-4) << "channel " << c << ", frame " << u + i;
    }
}

TEST(LoopSeam, APlainTakeCrossfadesItsTailIntoItsHeadAtEveryWrap)
{
    const int body = 44100; // two beats at 120 bpm and the song's rate
    const take_layout take { pad, pad + body, pad, pad + body + pad, code };
    // A loop playing its own take over five beats: two and a half passes. Its
    // fade-out ends inside the block of its end, or runs on into the next one.
    for (const int endInBlock : { 50, 200 })
    {
        audio_track_song s; // blocks of 256
        const double end = (9 * 22050 / 256 * 256 + endInBlock) / 22050.0;
        auto loop = s.loop(4.0, end, Region::PlayLoop, false);
        loop->performance(s.take(44100.0, 120.0, pad, static_cast<int>(take.written), [](int i) { return code(i); }));
        s.play(0, s.sample(10.0));
        SCOPED_TRACE(endInBlock);
        expect_seamless(s, take, s.sample(4.0), s.sample(end));
    }
}

TEST(LoopSeam, ARecordedTakePlaysBackAcrossItsWrapAsItWasPlayed)
{
    audio_track_song s;
    static_cast<Audio::AudioTrackProcessor*>(s.track.processor())->prepareTakes();
    s.input_signal = [](std::int64_t i) { return code(i); };
    auto record = s.loop(4.0, 6.0, Region::RecordLoop, false);
    s.play(0, s.sample(7.0), TransportCommand::Record);
    s.stop();
    const auto recorded = std::dynamic_pointer_cast<Audio::Clip>(record->current_take());
    ASSERT_NE(recorded, nullptr);
    // The take runs from the pre-roll through the loop into its post-roll: the
    // tail that fades out at the wrap is what was played after the loop's end.
    const std::int64_t preRoll = s.sample(4.0) - pad;
    ASSERT_EQ(recorded->frames(), pad + 44100 + pad);
    for (int j = 0; j < recorded->frames(); j += 11)
        ASSERT_EQ(recorded->buffer->sample(0, j), code(preRoll + j)) << j;

    s.input_signal = [](std::int64_t) { return 0.0f; };
    s.played.clear();
    s.loop(8.0, 13.0, Region::PlayLoop, false, true, record->name());
    s.play(0, s.sample(14.0));
    const take_layout take { pad, pad + 44100, pad, recorded->frames(),
                             [&](std::int64_t i) { return code(preRoll + i); } };
    expect_seamless(s, take, s.sample(8.0), s.sample(13.0));
}

/// A tone whose period divides the loop body, so the body repeats without a
/// seam of its own: a looped take of it must sound exactly like one long take.
float periodic(std::int64_t i, int period)
{
    return 0.5f * static_cast<float>(std::sin(2.0 * pi * static_cast<double>(i % period) / period));
}

TEST(LoopSeam, ResampledAndStretchedTakesWrapAsOneLongTakeWouldPlay)
{
    struct Case
    {
        const char* what;
        double rate, tempo;
        bool stretch;
        int body;   // two beats of the take at its rate and tempo
        int period; // of the tone, in frames: divides the body
    };
    for (const auto c : { Case { "resampled", 48000.0, 120.0, false, 48000, 100 },
                          Case { "stretched", 44100.0, 100.0, true, 52920, 98 },
                          Case { "resampled and stretched", 48000.0, 100.0, true, 57600, 100 } })
    {
        // Five beats of the song play two and a half bodies.
        const auto render = [&](bool looped, int frames) {
            audio_track_song s;
            auto loop = s.loop(4.0, 9.0, Region::PlayLoop, c.stretch, looped);
            loop->performance(s.take(c.rate, c.tempo, pad, frames, [&](int i) { return periodic(i, c.period); }));
            s.play(0, s.sample(10.0));
            return s.played;
        };
        const auto looped = render(true, pad + c.body + pad);
        const auto once = render(false, pad + 3 * c.body + pad);
        const std::int64_t begin = 4 * 22050, end = 9 * 22050; // 120 bpm at 44.1 kHz
        ASSERT_GE(std::min(looped.size(), once.size()), static_cast<std::size_t>(end + 2 * pad)) << c.what;
        double loudest = 0.0;
        for (std::int64_t i = begin - 2 * pad; i < end + 2 * pad; ++i)
        {
            const auto k = static_cast<std::size_t>(i);
            ASSERT_NEAR(looped[k], once[k], 1e-3) << c.what << ": song sample " << i << ", " << (i - begin)
                                                  << " into the region";
            loudest = std::max(loudest, static_cast<double>(std::abs(once[k])));
        }
        EXPECT_GT(loudest, 0.4) << c.what << ": the take must sound";
    }
}

} // namespace
