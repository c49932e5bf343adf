// Importing a 3-minute stereo 44.1 kHz WAV into a clip (decode, store in the
// pool, build the thumbnails), beside decoding the same file alone with
// libsndfile in the same run; the counter "ratio" is import time over
// decode time (target: at most 1.5).
#include "model/audio_clip.h"
#include "model/clip_registry.h"
#include "model/stereo_pool.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr int seconds = 180;

/// A 3-minute stereo 16-bit file of two tones, made once per run.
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
                block[std::size_t(2 * i)] = 0.5f * float(std::sin(0.0627 * double(frame + i)));
                block[std::size_t(2 * i + 1)] = 0.4f * float(std::sin(0.0311 * double(frame + i)));
            }
            sf_writef_float(out, block.data(), 4096);
        }
        sf_close(out);
        std::atexit([] { boost::filesystem::remove_all(boost::filesystem::path(songFile()).parent_path()); });
        return file;
    }();
    return path;
}

double decodeAlone(const std::string& file)
{
    const auto start = std::chrono::steady_clock::now();
    SF_INFO info {};
    SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
    std::vector<float> block(std::size_t(1024 * info.channels));
    float sum = 0;
    while (const auto read = sf_readf_float(in, block.data(), 1024))
        sum += block[std::size_t(read - 1)];
    sf_close(in);
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
        decoding += decodeAlone(file);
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
