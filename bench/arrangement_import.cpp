// Importing audio loops: one 3-minute stereo 44.1 kHz WAV made into a fitted
// loop (decode, thumbnails, tempo estimate, the loop placed on its track),
// beside decoding the same file alone with libsndfile in the same run
// (counter "ratio", target at most 2); and eight such imports at once beside
// eight decodes alone on as many threads (counter "ratio" of wall-clock
// times).
#include "arrangement/loops/audio_loop_import.h"
#include "audio/track.h"
#include "bench/three_minute_wav.h"
#include "model/audio_clip.h"
#include "model/clip_registry.h"
#include "model/loop.h"
#include "tests/model/score_fixture.h"
#include "tests/support/bench_main.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <future>
#include <vector>

namespace {

constexpr int files = 8;

/// A click every half second over a tone, made once per run.
const std::string& songFile()
{
    static const vyr::bench::three_minute_wav file([](long f) {
        const float click = (f % (vyr::bench::wav_rate / 2)) < 400 ? 0.6f * float(std::sin(0.14 * double(f))) : 0.0f;
        return std::pair { click + 0.2f * float(std::sin(0.0627 * double(f))), click + 0.2f * float(std::sin(0.0311 * double(f))) };
    });
    return file.path;
}

/// Decodes, fits and places one loop at the start of the track.
void importLoop(const Score::ClipRegistry& registry, Audio::Track& track, const std::string& file)
{
    const auto decoded = event_surface::decode_audio_loop(registry, file, 4.0, {});
    track.restore_regions({ event_surface::make_imported_loop(&track.regions, decoded, 0.0) });
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ImportLoopAgainstLibsndfile(benchmark::State& state)
{
    const auto& file = songFile();
    vyr::test::ScoreSong song;
    Audio::Track& track = song.track;
    double decoding = 0;
    double importing = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        vyr::bench::decode_with_libsndfile(file);
        decoding += secondsSince(start);
        start = std::chrono::steady_clock::now();
        importLoop(song.song.clipRegistry, track, file);
        importing += secondsSince(start);
        track.restore_regions({});
    }
    state.counters["ratio"] = importing / decoding;
    state.counters["import_s"] = benchmark::Counter(importing, benchmark::Counter::kAvgIterations);
    state.counters["decode_s"] = benchmark::Counter(decoding, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ImportLoopAgainstLibsndfile)->Unit(benchmark::kMillisecond);

void EightImportsAtOnceAgainstEightDecodes(benchmark::State& state)
{
    const auto& file = songFile();
    vyr::test::ScoreSong song;
    std::vector<Audio::Track*> tracks;
    for (int i = 0; i < files; ++i)
        tracks.push_back(&song.song.create_track(Audio::Track::audio));
    double decoding = 0;
    double importing = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        {
            std::vector<std::future<void>> work;
            for (int i = 0; i < files; ++i)
                work.push_back(std::async(std::launch::async, [&] { vyr::bench::decode_with_libsndfile(file); }));
        }
        decoding += secondsSince(start);
        start = std::chrono::steady_clock::now();
        {
            std::vector<std::future<void>> work;
            for (int i = 0; i < files; ++i)
                work.push_back(std::async(std::launch::async, [&, i] { importLoop(song.song.clipRegistry, *tracks[std::size_t(i)], file); }));
        }
        importing += secondsSince(start);
        for (auto& track : tracks)
            track->restore_regions({});
    }
    state.counters["ratio"] = importing / decoding;
    state.counters["imports_s"] = benchmark::Counter(importing, benchmark::Counter::kAvgIterations);
    state.counters["decodes_s"] = benchmark::Counter(decoding, benchmark::Counter::kAvgIterations);
}
BENCHMARK(EightImportsAtOnceAgainstEightDecodes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return vyr::test::run_benchmarks(argc, argv); }
