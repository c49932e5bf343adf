// Importing a 3-minute stereo 44.1 kHz WAV into a clip (decode, store in the
// pool, build the thumbnails), beside decoding the same file alone with
// libsndfile in the same run; the counter "ratio" is import time over
// decode time (target: at most 1.5).
#include "model/audio_clip.h"
#include "model/clip_registry.h"
#include "model/stereo_pool.h"
#include "bench/three_minute_wav.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

/// Two tones, made once per run.
const std::string& songFile()
{
    static const vyr::bench::three_minute_wav file([](long f) {
        return std::pair { 0.5f * float(std::sin(0.0627 * double(f))), 0.4f * float(std::sin(0.0311 * double(f))) };
    });
    return file.path;
}

void ImportThreeMinuteWavAgainstLibsndfile(benchmark::State& state)
{
    const auto& file = songFile();
    Audio::StereoPool pool(160, 16);
    Score::ClipRegistry registry(Application::Object::genRandomId(), "clipRegistry", nullptr, pool);
    double decoding = 0;
    double importing = 0;
    for (auto _ : state)
    {
        decoding += vyr::bench::decode_with_libsndfile(file);
        const auto start = std::chrono::steady_clock::now();
        Audio::Clip clip(registry, 0);
        clip.importFile(file, nullptr);
        benchmark::DoNotOptimize(clip.frames());
        importing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ratio"] = importing / decoding;
    state.counters["import_s"] = benchmark::Counter(importing, benchmark::Counter::kAvgIterations);
    state.counters["decode_s"] = benchmark::Counter(decoding, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ImportThreeMinuteWavAgainstLibsndfile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
