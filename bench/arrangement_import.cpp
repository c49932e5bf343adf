// Importing audio loops: one 3-minute stereo 44.1 kHz WAV made into a fitted
// loop (decode, thumbnails, tempo estimate, the loop placed on its track),
// beside decoding the same file alone with libsndfile in the same run
// (counter "ratio", target at most 2); and eight such imports at once beside
// eight decodes alone on as many threads (counter "ratio" of wall-clock
// times).
#include "audio/track.h"
#include "model/audio_clip.h"
#include "model/clip_registry.h"
#include "model/loop.h"
#include "tests/model/score_fixture.h"
#include "tests/support/bench_main.h"
#include "views/audio_loop_import.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <cmath>
#include <future>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr int seconds = 180;
constexpr int files = 8;

/// A 3-minute stereo 16-bit file with a click every half second over a tone, made once per run.
const std::string& songFile()
{
    static const std::string path = [] {
        const auto folder = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("vyr-bench-%%%%%%%%");
        boost::filesystem::create_directories(folder);
        const auto file = (folder / "three_minutes.wav").string();
        SF_INFO info {};
        info.samplerate = rate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
        std::vector<float> block(2 * 4096);
        for (long frame = 0; frame < long(rate) * seconds; frame += 4096)
        {
            for (int i = 0; i < 4096; ++i)
            {
                const long f = frame + i;
                const float click = (f % (rate / 2)) < 400 ? 0.6f * float(std::sin(0.14 * double(f))) : 0.0f;
                block[std::size_t(2 * i)] = click + 0.2f * float(std::sin(0.0627 * double(f)));
                block[std::size_t(2 * i + 1)] = click + 0.2f * float(std::sin(0.0311 * double(f)));
            }
            sf_writef_float(out, block.data(), 4096);
        }
        sf_close(out);
        std::atexit([] { boost::filesystem::remove_all(boost::filesystem::path(songFile()).parent_path()); });
        return file;
    }();
    return path;
}

void decodeAlone(const std::string& file)
{
    SF_INFO info {};
    SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
    std::vector<float> block(std::size_t(1024 * info.channels));
    float sum = 0;
    while (const auto read = sf_readf_float(in, block.data(), 1024))
        sum += block[std::size_t(read - 1)];
    sf_close(in);
    benchmark::DoNotOptimize(sum);
}

/// Decodes, fits and places one loop at the start of the track.
void importLoop(const Score::ClipRegistry& registry, Audio::Track& track, const std::string& file)
{
    const auto decoded = event_surface::decode_audio_loop(registry, file, 4.0, nullptr);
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
        decodeAlone(file);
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
                work.push_back(std::async(std::launch::async, [&] { decodeAlone(file); }));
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
