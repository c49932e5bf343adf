// The song screen on Mesa's software rasteriser, offscreen, at 1280 x 800:
// one whole frame (update walk, passes, drawing) of a song of 32 lanes and 200
// regions, with and without a track panel open and with and without takes
// (40 audio takes of three seconds shared among the loops, so that the loops
// draw their waveforms), beside a frame that only
// clears; and the track colours and one solo toggle of a 64-track song with
// 100 cables, each beside a copy of what it reads.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/surface_node.h"
#include "arrangement/track_node.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/mixer.h"
#include "model/loop.h"
#include "model/region.h"
#include "platform/offscreen_gl.h"
#include "platform/resources.h"
#include "tests/support/bench_main.h"
#include "tests/support/offline_song.h"
#include "tests/support/song_content.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int width = 1280, height = 800;

boost::filesystem::path resource(const char* file)
{
    ::setenv("VYR_RESOURCES", VYR_TEST_RESOURCE_DIR, 0);
    return qv::resource_folder() / file;
}

/// A song of `lanes` audio tracks with regions spread over them, each playing a take when `takes`.
std::unique_ptr<Application::Document> song_of(vyr::test::offline_engine_root& engine, int lanes, int regions,
                                               bool takes = false)
{
    std::vector<std::shared_ptr<Score::Loop>> playing;
    auto song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "Bench", nullptr,
                                                        engine.context, engine.patchbay);
    for (int i = 0; i < lanes; ++i)
        song->create_track(Audio::Track::audio).setName("Track " + std::to_string(i % 9));
    for (int r = 0; r < regions; ++r)
    {
        auto& track = song->tracks[std::size_t(r % lanes)];
        const double start = 8.0 * (r / lanes);
        auto loop = Score::Region::make_region(&track.regions, { start, start + 6 }, Score::Region::RecordLoop, "", 0,
                                               true, false, true, 0);
        Score::RegionSequence::Locker(track.regions).push_back(loop);
        if (takes)
            playing.push_back(std::static_pointer_cast<Score::Loop>(loop));
    }
    // Six beats at 120 beats per minute; a few takes serve many loops, as the
    // play loops of a song share their record loops' takes.
    std::vector<std::shared_ptr<Audio::Clip>> shared;
    for (int i = 0; takes && i < 40; ++i)
        shared.push_back(vyr::test::audio_take(*song, 132300));
    for (std::size_t i = 0; i < playing.size(); ++i)
        playing[i]->performance(shared[i % shared.size()]);
    return song;
}

struct screen
{
    vyr::test::offline_engine_root engine;
    kiv::stage stage { resource("font_db.dat"), resource("font_atlas.png"), resource("image_atlas.json"),
                       resource("image_atlas.png") };
    platform::offscreen_gl gl { width, height };
    kiv::gpu::opengl::renderer renderer { stage, gl };
    event_surface::arrangement_view* view = nullptr;

    screen(bool song, bool panelOpen, bool takes = false)
    {
        renderer.resize({ width, height }, { width, height });
        stage.impl->content_resized({ width, height });
        auto* root = stage.impl->root(std::make_shared<kiv::node>(stage, nullptr));
        root->set_bounds({ 0, 0, width, height });
        if (!song)
            return;
        auto made = std::make_shared<event_surface::arrangement_view>(stage, root, song_of(engine, 32, 200, takes));
        view = made.get();
        root->add_child_node(std::move(made));
        view->init_ui();
        stage.resize_signal();
        if (panelOpen)
            view->toggle_track_panel(3);
    }
    ~screen()
    {
        if (view != nullptr)
            stage.impl->root()->remove_child(view);
    }

    void frame()
    {
        gl.bind_framebuffer();
        renderer.render_sync();
        gl.finish();
    }
};

void song_screen_frame(benchmark::State& state)
{
    screen s(true, state.range(0) != 0, state.range(1) != 0);
    for (auto _ : state)
        s.frame();
}
BENCHMARK(song_screen_frame)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "panel_open", "takes" })
    ->Unit(benchmark::kMillisecond);

void frame_that_only_clears(benchmark::State& state)
{
    screen s(false, false);
    for (auto _ : state)
        s.frame();
}
BENCHMARK(frame_that_only_clears)->Unit(benchmark::kMillisecond);

/// A view of 64 tracks, each of the first 100 pairs cabled, without a window.
struct big_song
{
    vyr::test::offline_engine_root engine;
    kiv::stage stage { resource("font_db.dat"), resource("font_atlas.png"), resource("image_atlas.json"),
                       resource("image_atlas.png") };
    event_surface::arrangement_view* view = nullptr;

    big_song()
    {
        auto* root = stage.impl->root(std::make_shared<kiv::node>(stage, nullptr));
        auto made = std::make_shared<event_surface::arrangement_view>(stage, root, song_of(engine, 64, 0));
        view = made.get();
        root->add_child_node(std::move(made));
        view->init_ui();
        auto& tracks = view->document().tracks;
        for (int c = 0; c < 100; ++c)
        {
            auto& from = tracks[std::size_t(c % 64)];
            auto& to = tracks[std::size_t((c * 7 + 1) % 64)];
            if (&from != &to)
                view->document().mixer->connect(from.channel()->audioOutputs.at(0), to.channel()->audioInputs.at(0),
                                                {}, {});
        }
    }
    ~big_song() { stage.impl->root()->remove_child(view); }
};

void recompute_colors_of_64_tracks(benchmark::State& state)
{
    big_song s;
    for (auto _ : state)
        s.view->recompute_colors();
}
BENCHMARK(recompute_colors_of_64_tracks)->Unit(benchmark::kMicrosecond);

void copy_of_64_track_names(benchmark::State& state)
{
    big_song s;
    for (auto _ : state)
    {
        std::vector<std::string> names;
        for (auto* track : s.view->surface().lane_tracks())
            names.push_back(track->name());
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(copy_of_64_track_names)->Unit(benchmark::kMicrosecond);

void one_solo_toggle_of_64_tracks_with_100_cables(benchmark::State& state)
{
    big_song s;
    auto& track = *s.view->surface().lane_tracks()[5];
    for (auto _ : state)
        s.view->solo.toggle(track, s.view->document());
}
BENCHMARK(one_solo_toggle_of_64_tracks_with_100_cables)->Unit(benchmark::kMicrosecond);

void copy_of_100_cables(benchmark::State& state)
{
    big_song s;
    for (auto _ : state)
    {
        std::vector<std::pair<const Audio::Terminal*, const Audio::Terminal*>> ends;
        for (const auto& cable : *s.view->document().mixer->cables)
            ends.emplace_back(cable->source, cable->destination);
        benchmark::DoNotOptimize(ends);
    }
}
BENCHMARK(copy_of_100_cables)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return vyr::test::run_benchmarks(argc, argv);
}
