// Frames of the whole song screen at 1280 x 800 on Mesa's software rasteriser,
// offscreen, as the window draws them while the user watches: the new song
// idle, and a song of the new song's tracks plus 32 audio tracks whose play
// loops (with waveforms) fill the song while the play head moves; beside a
// frame that only clears. The CPU of the whole process (the rasteriser's
// threads included) and of the main thread are counted per frame.
#include "application/application.h"
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "audio/transport.h"
#include "base/resources.h"
#include "model/loop.h"
#include "model/region.h"
#include "platform/offscreen_gl.h"
#include "tests/support/bench_main.h"
#include "tests/support/offline_song.h"
#include "tests/support/song_content.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int width = 1280, height = 800;
constexpr int added_tracks = 32;
constexpr double song_beats = 96;

double cpu_seconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// The application's stage with a new song in its arrangement view, drawn offscreen.
struct song_screen
{
    vyr::test::offline_engine_root engine;
    kiv::stage* stage = nullptr;
    std::unique_ptr<platform::offscreen_gl> gl;
    std::unique_ptr<kiv::gpu::opengl::renderer> renderer;
    kiv::node* root = nullptr;
    event_surface::arrangement_view* view = nullptr;

    explicit song_screen(bool with_song, bool by_boxes = true)
    {
        Application::Application::get().pimpl().initialize();
        stage = Application::Application::get().stage();
        gl = std::make_unique<platform::offscreen_gl>(width, height);
        renderer = std::make_unique<kiv::gpu::opengl::renderer>(*stage, *gl);
        renderer->resize({ width, height }, { width, height });
        renderer->keep_pixels_between_frames(by_boxes);
        kiv::detail::impl_of(*stage).content_resized({ width, height });
        root = stage->root(std::make_shared<kiv::node>(*stage, nullptr));
        root->set_bounds({ 0, 0, width, height });
        if (!with_song)
            return;
        auto song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "Bench",
                                                            &Application::Application::get(), engine.context,
                                                            engine.patchbay);
        auto made = std::make_shared<event_surface::arrangement_view>(*stage, root, std::move(song));
        view = made.get();
        root->add_child_node(std::move(made));
        view->init_ui();
        stage->resize_signal();
    }

    /// The soak song's content: 32 audio tracks, each a play loop over the whole song on a take of its own.
    void add_playing_tracks()
    {
        auto& song = view->document();
        song.endBeats.store(song_beats);
        for (int i = 0; i < added_tracks; ++i)
        {
            auto& lane = view->create_track_ui(Audio::Track::audio);
            auto loop = std::dynamic_pointer_cast<Score::Loop>(Score::Region::make_region(
                &lane.track.regions, { 0, song_beats }, Score::Region::PlayLoop, "", 0, true, false, true, 0));
            loop->performance(vyr::test::audio_take(song, 88200));
            loop->setName("Loop " + std::to_string(i + 1));
            lane.insert(loop);
        }
        view->surface().show_play_head(true);
    }

    ~song_screen()
    {
        if (view != nullptr)
            root->remove_child(view);
        renderer.reset();
        gl.reset();
        Application::Application::destroy();
    }

    void frame()
    {
        gl->bind_framebuffer();
        renderer->render_sync();
        gl->finish();
    }
};

void count_frames(benchmark::State& state, song_screen& s, const std::function<void()>& before_frame)
{
    for (int i = 0; i < 300; ++i) // ten seconds: waveforms uploaded, colours eased to their hues
    {
        before_frame();
        s.frame();
    }
    const auto warmed = s.renderer->counters();
    const double process = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID), main = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state)
    {
        before_frame();
        s.frame();
    }
    const auto after = s.renderer->counters();
    const auto per_frame = [&](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["process_ms"] = per_frame((cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process) * 1e3);
    state.counters["main_ms"] = per_frame((cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - main) * 1e3);
    state.counters["draws"] = per_frame(double(after.draws - warmed.draws));
    state.counters["whole"] = per_frame(double(after.whole_frames - warmed.whole_frames));
    state.counters["box_px"] = per_frame(double(after.box_pixels - warmed.box_pixels));
}

void frame_new_song_idle(benchmark::State& state)
{
    song_screen s(true, state.range(0) != 0);
    count_frames(state, s, [] {});
}
BENCHMARK(frame_new_song_idle)->ArgName("by_boxes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void frame_32_track_song_playing(benchmark::State& state)
{
    song_screen s(true, state.range(0) != 0);
    s.add_playing_tracks();
    auto& transport = *s.view->document().transport;
    // A 30 fps frame's worth of the transport's samples each frame.
    const auto step = static_cast<std::int64_t>(Audio::Transport::defSampleRate.load() / 30);
    count_frames(state, s, [&] { transport.position.store(transport.position.load() + step); });
}
BENCHMARK(frame_32_track_song_playing)->ArgName("by_boxes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void frame_that_only_clears(benchmark::State& state)
{
    song_screen s(false, false);
    count_frames(state, s, [] {});
}
BENCHMARK(frame_that_only_clears)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return vyr::test::run_benchmarks(argc, argv);
}
