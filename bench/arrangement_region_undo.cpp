// One region edit as region undo records it, on a lane of 500 regions:
// the before and after snapshots and the restore, against copying as many
// shared pointers.
#include "arrangement/lanes/region_placement.h"
#include "arrangement/surface/region_undo.h"
#include "audio/track.h"
#include "model/loop.h"
#include "tests/support/bench_main.h"
#include "tests/support/offline_song.h"

#include <memory>
#include <vector>

namespace {

constexpr int lane_regions = 500;

/// Play loops of 3 beats every 4 beats, each with a name of its own as a lane gives them.
std::vector<std::shared_ptr<Score::Region>> lane()
{
    std::vector<std::shared_ptr<Score::Region>> regions;
    for (int i = 0; i < lane_regions; ++i)
    {
        regions.push_back(Score::Region::make_region(nullptr, { 4.0 * i, 4.0 * i + 3 }, Score::Region::PlayLoop, {},
                                                     0.0, true, false, true, 0));
        regions.back()->setName("Loop " + std::to_string(i + 1));
    }
    return regions;
}

Audio::Track& filled_track(vyr::test::offline_song& song)
{
    auto& track = song.song->create_track(Audio::Track::audio);
    song.song->endBeats = 4.0 * lane_regions + 4;
    track.restore_regions(lane());
    return track;
}

void RegionEditWithSnapshots(benchmark::State& state)
{
    vyr::test::offline_song song;
    auto& track = filled_track(song);
    for (auto _ : state)
    {
        auto before = event_surface::snap_track_regions(track);
        auto region = Score::Region::make_region(nullptr, { 1003.25, 1003.75 }, Score::Region::RecordLoop, {}, 0.0,
                                                 true, false, true, 0);
        auto placed = event_surface::place_region(before, region, track.trackType(), { 0, 4.0 * lane_regions + 4 });
        track.restore_regions(placed->regions);
        auto after = event_surface::snap_track_regions(track);
        // Undo: the lane takes the before-snapshot's own objects.
        track.restore_regions(before);
        benchmark::DoNotOptimize(after.data());
    }
}
BENCHMARK(RegionEditWithSnapshots)->Unit(benchmark::kMicrosecond);

void CopyingAsManySharedPointers(benchmark::State& state)
{
    const auto regions = lane();
    for (auto _ : state)
    {
        auto copy = regions;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(CopyingAsManySharedPointers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return vyr::test::run_benchmarks(argc, argv);
}
