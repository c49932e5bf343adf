// The song screen drawn offscreen by the real renderer (Mesa's software
// rasteriser through EGL) and compared with golden images: loops of every
// kind with their labels, an audio take's waveform, MIDI notes, automation
// regions, a selected loop's glow and a hovered header, as the song opens,
// scrolled and zoomed in.
#include "arrangement/surface/region_node.h"
#include "ui_toolkit/stage_access.h"
#include "model/audio_clip.h"
#include "model/loop.h"
#include "model/stereo_buffer.h"
#include "model/thumbnail_processor.h"
#include "platform/offscreen_gl.h"
#include "tests/support/golden_image.h"
#include "tests/support/song_content.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int W = 1000, H = 620;

using Audio::Track;
using Score::Region;

class song_screen_pixels : public testing::Test
{
protected:
    song_screen_pixels()
    {
        renderer_.resize({ W, H }, { W, H });
        auto& song = h_.song();
        loop(0, 0, 8, Region::RecordLoop, "Drums")->performance(take(8));
        loop(0, 12, 20, Region::PlayLoop, "Drums again");
        loop(0, 28, 36, Region::RecordLoop, "Bass")->performance(take(3));
        loop(1, 4, 12, Region::RecordLoop, "Keys")->performance(vyr::test::midi_take(song, 12, 0.0, 0.5, 0.4));
        loop(1, 16, 24, Region::PlayLoop, "Keys again");
        loop(2, 0, 6, Region::RecordLoop, "Sequence")->performance(vyr::test::midi_take(song, 8, 1.0, 0.5, 0.25));
        h_.place(3, 8, 16, Region::AutomationCapture);
        h_.place(4, 2, 6, Region::AutomationCapture);
        h_.place(4, 20, 28, Region::AutomationScript);
        loop(5, 40, 48, Region::PlayLoop, "Unassigned");
        loop(5, 52, 56, Region::RecordLoop, "A loop whose name is far longer than the loop");
        h_.lane(0).region_at(30)->mark_selected(true);
        h_.surface().document_end_beats(64);
        // No header but the hovered one shows the hover-audition indicator,
        // which the solo button's picture overlaps.
        h_.lane(1).track.hoverAudition = false;
        // The caret clear of the headers in every view: the overlay over the lanes draws it.
        h_.surface().caret(3, 20);
        h_.surface().hover_lane(2);
        // The headers ease to their colours and the hovered one's glow rises over frames.
        h_.frame(120);
    }

    std::shared_ptr<Score::Loop> loop(int lane, double begin, double end, Region::Type type,
                                      const std::string& name = {})
    {
        return std::static_pointer_cast<Score::Loop>(h_.place(lane, begin, end, type, name));
    }

    /// An audio take `beats` long at the song's tempo of 120: a tone struck
    /// on every beat that dies away before the next.
    std::shared_ptr<Audio::Clip> take(int beats)
    {
        constexpr int frames_per_beat = 22050;
        const int frames = beats * frames_per_beat;
        auto clip = std::make_shared<Audio::Clip>(h_.song().clipRegistry, 1);
        clip->tempo = 120;
        clip->sample_rate = 44100;
        clip->padSamples = 0;
        std::vector<float> samples(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            samples[std::size_t(i)] = 0.9f * std::exp(-4.0f * float(i % frames_per_beat) / frames_per_beat)
                * std::sin(0.05f * float(i));
        clip->buffer->append(samples.data(), samples.data(), frames);
        clip->minMaxThumbnail.init(frames, true);
        clip->rmsThumbnail.init(frames, false);
        Audio::build_thumbnails(*clip->buffer, clip->minMaxThumbnail, clip->rmsThumbnail);
        return clip;
    }

    /// Shows the song with this camera at once, without easing.
    void look(double log_zoom_x, double log_zoom_y, double focus_x, double focus_y)
    {
        event_surface::CamParams camera { 0, log_zoom_x, log_zoom_y, focus_x, focus_y, 0.5, 0.5 };
        h_.surface().jump_camera(camera);
        h_.frame();
    }

    /// One frame as the window draws it, without the frame-rate readout, which would vary.
    std::vector<std::uint8_t> draw()
    {
        // The caret blinks from its surface's creation on: steady for the first half second.
        h_.surface().restart_caret_blink();
        auto& impl = kiv::detail::impl_of(h_.stage());
        gl_.bind_framebuffer();
        impl.update();
        const auto passes = impl.render_passes();
        const auto c = impl.clear_color;
        glClearColor(c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f, c.alpha() / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_.render(passes);
        return gl_.read_pixels();
    }

    vyr::test::surface_harness h_ { { Track::audio, Track::instrument, Track::midi, Track::command, Track::control,
                                      Track::audio },
                                    W, H };
    platform::offscreen_gl gl_ { W, H };
    kiv::gpu::opengl::renderer renderer_ { h_.stage(), gl_ };
};

TEST_F(song_screen_pixels, the_whole_song_scrolled_and_zoomed_draw_as_their_golden_images)
{
    EXPECT_TRUE(vyr::test::matches_golden("song_screen", draw(), W, H));

    // Twice as wide and 1.6 times as high, from the song's middle and the lower lanes.
    look(0.7, 0.5, 0.45, 0.75);
    EXPECT_TRUE(vyr::test::matches_golden("song_screen_scrolled", draw(), W, H));

    // Close on the first loop's waveform and the MIDI notes under it.
    look(2.4, 0.9, 0.06, 0.2);
    EXPECT_TRUE(vyr::test::matches_golden("song_screen_zoomed", draw(), W, H));
}

} // namespace
