// An audio loop's waveform as drawn: a take loud in its first half and
// silent in its second, drawn offscreen by the real renderer through the
// waveform texture, shows both halves of the waveform where it is loud and
// the loop's fill where it is silent.
#include "arrangement/loops/loop_node.h"
#include "model/audio_clip.h"
#include "model/loop.h"
#include "model/stereo_buffer.h"
#include "model/thumbnail_processor.h"
#include "platform/offscreen_gl.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int W = 1280, H = 800;

TEST(LoopWaveformPixels, loud_frames_draw_both_halves_and_silence_draws_nothing)
{
    vyr::test::surface_harness h({ Audio::Track::audio }, W, H);
    platform::offscreen_gl gl(W, H);
    kiv::gpu::opengl::renderer renderer(h.stage(), gl);
    renderer.resize({ W, H }, { W, H });

    // 64 beats at 120 and 44.1 kHz: a sine at 0.9 for 32 beats, then silence.
    auto loop = std::static_pointer_cast<Score::Loop>(h.place(0, 0, 64, Score::Region::RecordLoop, "A"));
    auto clip = std::make_shared<Audio::Clip>(h.song().clipRegistry, 1);
    clip->tempo = 120;
    clip->sample_rate = 44100;
    clip->padSamples = 0;
    const int frames = 64 * 22050;
    std::vector<float> samples(static_cast<std::size_t>(frames), 0.0f);
    for (int i = 0; i < frames / 2; ++i)
        samples[std::size_t(i)] = 0.9f * std::sin(0.05f * float(i));
    clip->buffer->append(samples.data(), samples.data(), frames);
    clip->minMaxThumbnail.init(frames, true);
    clip->rmsThumbnail.init(frames, false);
    Audio::build_thumbnails(*clip->buffer, clip->minMaxThumbnail, clip->rmsThumbnail);
    loop->performance(clip);

    gl.bind_framebuffer();
    renderer.render_sync();
    const auto pixels = gl.read_pixels();
    const auto brightness = [&](double x, double y) {
        const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
        return int(pixels[i]) + int(pixels[i + 1]) + int(pixels[i + 2]);
    };

    auto& node = *h.lane(0).region_at(1);
    const auto r = node.local_to_global(node.stored_bounds);
    const double beat = r.w / 64;
    const double loud = r.x + 16 * beat, quiet = r.x + 48 * beat;
    ASSERT_GT(loud, 0);
    ASSERT_LT(quiet, W) << "both halves of the take are on screen";
    const double centre = r.y + r.h / 2;
    for (const double dy : { -0.3, 0.3 })
    {
        const double y = centre + dy * r.h / 2;
        EXPECT_GT(brightness(loud, y), brightness(quiet, y) + 90)
            << "the waveform at " << dy << " of the half height shows where the take is loud, not where it is silent";
    }
    EXPECT_LT(std::abs(brightness(quiet, centre - 0.3 * r.h / 2) - brightness(quiet, centre + 0.3 * r.h / 2)), 12)
        << "silence shows the fill, above and below alike";
}

} // namespace
