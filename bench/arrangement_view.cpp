// The song screen on Mesa's software rasteriser, offscreen, at 1280 x 800,
// the rasteriser working on the drawing thread (LP_NUM_THREADS=0, unless the
// environment says otherwise): one whole frame (update walk, passes,
// drawing) of a song of 32 lanes and 200 regions, with and without a track
// panel open and with and without takes (40 audio takes of three seconds
// shared among the loops, so that the loops draw their waveforms), beside a
// frame that only clears. Two comparisons in whole-process CPU time, frame
// by frame in turns (counter "ratio"): the song with takes against the frame
// that only clears, and a large song (64 lanes, 2,000 regions, ten windows
// wide) against a song holding only the regions that are on screen. And the
// track colours and one solo toggle of a 64-track song with 100 cables, each
// beside a copy of what it reads.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/surface_node.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/mixer.h"
#include "base/resources.h"
#include "model/loop.h"
#include "model/region.h"
#include "platform/offscreen_gl.h"
#include "tests/support/bench_main.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"
#include "tests/support/song_content.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int width = 1280, height = 800;

boost::filesystem::path resource(const char* file)
{
    ::setenv("VYR_RESOURCES", VYR_TEST_RESOURCE_DIR, 0);
    return qv::resource_folder() / file;
}

/// Where a region lies: its lane and its first beat (every region is six beats long).
struct placement
{
    int lane;
    double start;
};

/// `regions` regions spread over `lanes` lanes, one every eight beats along each lane.
std::vector<placement> spread(int lanes, int regions)
{
    std::vector<placement> all;
    for (int r = 0; r < regions; ++r)
        all.push_back({ r % lanes, 8.0 * (r / lanes) });
    return all;
}

/// A song of `lanes` audio tracks with regions where `regions` says, each playing a take when `takes`.
std::unique_ptr<Application::Document> song_of(vyr::test::offline_engine_root& engine, int lanes,
                                               const std::vector<placement>& regions, bool takes = false)
{
    std::vector<std::shared_ptr<Score::Loop>> playing;
    auto song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "Bench", nullptr,
                                                        engine.context, engine.patchbay);
    for (int i = 0; i < lanes; ++i)
        song->create_track(Audio::Track::audio).setName("Track " + std::to_string(i % 9));
    for (const auto& where : regions)
    {
        auto& track = song->tracks[std::size_t(where.lane)];
        auto loop = Score::Region::make_region(&track.regions, { where.start, where.start + 6 },
                                               Score::Region::RecordLoop, "", 0, true, false, true, 0);
        Score::RegionSequence::Locker(track.regions).push_back(loop);
        track.processor()->prepareForRegions();
        if (takes)
            playing.push_back(std::static_pointer_cast<Score::Loop>(loop));
    }
    // Saved, the song is shown with its own tracks, not given the six a new song starts with.
    song->saveAs("Bench", vyr::test::fresh_folder("bench") / "Bench.vyr");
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
        start();
        if (!song)
            return;
        show(song_of(engine, 32, spread(32, 200), takes));
        if (panelOpen)
            view->toggle_track_panel(3);
    }

    /// A song of `lanes` lanes with the given regions and `beats` long.
    screen(int lanes, const std::vector<placement>& regions, double beats)
    {
        start();
        auto song = song_of(engine, lanes, regions);
        song->endBeats = beats;
        show(std::move(song));
    }

    void start()
    {
        renderer.resize({ width, height }, { width, height });
        kiv::detail::impl_of(stage).content_resized({ width, height });
        auto* root = stage.root(std::make_shared<kiv::node>(stage, nullptr));
        root->set_bounds({ 0, 0, width, height });
    }

    void show(std::unique_ptr<Application::Document> song)
    {
        auto made = std::make_shared<event_surface::arrangement_view>(stage, stage.root(), std::move(song));
        view = made.get();
        stage.root()->add_child_node(std::move(made));
        view->init_ui();
        stage.resize_signal();
    }

    /// Shows a tenth of the song's length from its middle, at once, with the
    /// lanes as high as the view made them.
    void zoom_to_a_tenth()
    {
        auto& surface = view->surface();
        frame();
        auto camera = surface.camera();
        camera.weight = 0;
        camera.log_zoom_x = std::log(10.0);
        camera.focus_x = camera.anchor_x = 0.5;
        surface.jump_camera(camera);
        frame();
    }

    /// The regions of which some part lies in the window.
    std::vector<placement> regions_on_screen() const
    {
        std::vector<placement> shown;
        const auto& lanes = view->surface().lanes();
        for (std::size_t i = 0; i < lanes.size(); ++i)
            for (const auto& node : lanes[i]->region_nodes())
            {
                const auto r = node->local_to_global(node->stored_bounds);
                if (r.x < width && r.x + r.w > 0 && r.y < height && r.y + r.h > 0)
                    shown.push_back({ int(i), node->region()->time().begin });
            }
        return shown;
    }
    ~screen()
    {
        if (view != nullptr)
            stage.root()->remove_child(view);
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

double process_cpu_seconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

/// Frames of `subject` and of `peer` in turns, each timed in the CPU time of
/// the whole process; the benchmark's time is the subject's.
void compare_frames(benchmark::State& state, screen& subject, screen& peer)
{
    double subject_cpu = 0, peer_cpu = 0;
    const auto counted = subject.renderer.counters();
    for (auto _ : state)
    {
        double before = process_cpu_seconds();
        subject.frame();
        const double middle = process_cpu_seconds();
        peer.frame();
        const double after = process_cpu_seconds();
        subject_cpu += middle - before;
        peer_cpu += after - middle;
        state.SetIterationTime(middle - before);
    }
    const double frames = double(state.iterations());
    state.counters["frame_ms"] = 1e3 * subject_cpu / frames;
    state.counters["peer_ms"] = 1e3 * peer_cpu / frames;
    state.counters["ratio"] = subject_cpu / peer_cpu;
    const auto& counts = subject.renderer.counters();
    state.counters["draws"] = double(counts.draws - counted.draws) / frames;
    state.counters["instances"] = double(counts.instances - counted.instances) / frames;
}

/// Target: the ratio at most 3.
void realistic_frame_against_clear_only(benchmark::State& state)
{
    screen song(true, false, true);
    screen clears(false, false);
    compare_frames(state, song, clears);
}
BENCHMARK(realistic_frame_against_clear_only)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Target: the ratio at most 1.2.
void large_song_against_its_regions_on_screen(benchmark::State& state)
{
    constexpr int lanes = 64, regions = 2000;
    const auto all = spread(lanes, regions);
    const double beats = all.back().start + 8;
    screen large(lanes, all, beats);
    large.zoom_to_a_tenth();
    screen on_screen(lanes, large.regions_on_screen(), beats);
    on_screen.zoom_to_a_tenth();
    state.counters["regions_on_screen"] = double(on_screen.regions_on_screen().size());
    compare_frames(state, large, on_screen);
}
BENCHMARK(large_song_against_its_regions_on_screen)->UseManualTime()->Unit(benchmark::kMillisecond);

/// A view of 64 tracks, each of the first 100 pairs cabled, without a window.
struct big_song
{
    vyr::test::offline_engine_root engine;
    kiv::stage stage { resource("font_db.dat"), resource("font_atlas.png"), resource("image_atlas.json"),
                       resource("image_atlas.png") };
    event_surface::arrangement_view* view = nullptr;

    big_song()
    {
        auto* root = stage.root(std::make_shared<kiv::node>(stage, nullptr));
        auto made = std::make_shared<event_surface::arrangement_view>(stage, root, song_of(engine, 64, {}));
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
    ~big_song() { stage.root()->remove_child(view); }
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
    // Mesa reads it when the first context is made: the rasteriser's work then counts on this thread.
    ::setenv("LP_NUM_THREADS", "0", 0);
    return vyr::test::run_benchmarks(argc, argv);
}
