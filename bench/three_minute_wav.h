#pragma once
// The import benchmarks' input: a 3-minute stereo 16-bit 44.1 kHz WAV written
// once per run into a temporary folder that goes at exit, and the time that
// decoding it alone with libsndfile takes.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <boost/filesystem/operations.hpp>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace vyr::bench {

constexpr int wav_rate = 44100;
constexpr int wav_seconds = 180;

/// A file whose frame f holds `frame(f)` (left, right); it is removed at exit.
class three_minute_wav
{
public:
    template <class Frame>
    explicit three_minute_wav(Frame frame)
    {
        const auto folder = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("vyr-bench-%%%%%%%%");
        boost::filesystem::create_directories(folder);
        path = (folder / "three_minutes.wav").string();
        SF_INFO info {};
        info.samplerate = wav_rate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<float> block(2 * 4096);
        for (long start = 0; start < long(wav_rate) * wav_seconds; start += 4096)
        {
            for (int i = 0; i < 4096; ++i)
            {
                const std::pair<float, float> sample = frame(start + i);
                block[std::size_t(2 * i)] = sample.first;
                block[std::size_t(2 * i + 1)] = sample.second;
            }
            sf_writef_float(out, block.data(), 4096);
        }
        sf_close(out);
    }
    ~three_minute_wav() { boost::filesystem::remove_all(boost::filesystem::path(path).parent_path()); }
    three_minute_wav(const three_minute_wav&) = delete;
    three_minute_wav& operator=(const three_minute_wav&) = delete;

    std::string path;
};

/// Seconds that reading the whole file with libsndfile takes.
inline double decode_with_libsndfile(const std::string& file)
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

} // namespace vyr::bench
