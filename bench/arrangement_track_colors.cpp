// Track colours as an opened song builds its lanes: the hues are recomputed
// after every lane that joins (38 tracks, as the soak song has; and 100),
// beside the bare work they rest on, every pair's similarity computed once.
#include "arrangement/track_colors.h"
#include "base/jaro_winkler.h"
#include "tests/support/bench_main.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> song_names(std::size_t count)
{
    std::vector<std::string> names { "Metronome", "Audio Track", "Test Note", "MIDI Track", "Control Track", "Command Track",
                                     "Track" };
    for (std::size_t i = 1; names.size() < count; ++i)
        names.push_back("Track " + std::to_string(i));
    names.resize(count);
    return names;
}

void hues_after_every_added_lane(benchmark::State& state)
{
    const auto names = song_names(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        for (std::size_t n = 1; n <= names.size(); ++n)
        {
            const std::vector<std::string> lanes(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(n));
            benchmark::DoNotOptimize(event_surface::track_hues(lanes, lanes));
        }
}
BENCHMARK(hues_after_every_added_lane)->Arg(38)->Arg(100)->Unit(benchmark::kMillisecond);

void peer_every_pair_similarity_once_per_added_lane(benchmark::State& state)
{
    const auto names = song_names(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        for (std::size_t n = 1; n <= names.size(); ++n)
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = 0; j < n; ++j)
                    benchmark::DoNotOptimize(Utility::jaro_winkler_distance(names[i], names[j]));
}
BENCHMARK(peer_every_pair_similarity_once_per_added_lane)->Arg(38)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return vyr::test::run_benchmarks(argc, argv);
}
