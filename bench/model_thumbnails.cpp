// Building waveform thumbnails alone, in mono samples per second: blocks of
// a recording's size fed to the processor, and a whole buffer at once as
// the song reader rebuilds it.
#include "model/stereo_pool.h"
#include "model/thumbnail_processor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int seconds = 60;
constexpr int rate = 44100;

void ThumbnailsFromBlocks(benchmark::State& state)
{
    const int blockFrames = static_cast<int>(state.range(0));
    std::vector<float> left(static_cast<std::size_t>(blockFrames));
    std::vector<float> right(static_cast<std::size_t>(blockFrames));
    for (int i = 0; i < blockFrames; ++i)
        left[std::size_t(i)] = std::sin(0.01f * float(i)), right[std::size_t(i)] = std::cos(0.013f * float(i));
    const int blocks = seconds * rate / blockFrames;
    for (auto _ : state)
    {
        Audio::MinMaxThumbnail minMax;
        Audio::RmsThumbnail rms;
        minMax.init(blocks * blockFrames, true);
        rms.init(blocks * blockFrames, false);
        Audio::ThumbnailProcessor processor(&minMax, &rms);
        for (int b = 0; b < blocks; ++b)
            processor.addBlock(left.data(), right.data(), blockFrames);
        benchmark::DoNotOptimize(minMax.samples.load());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(blocks) * blockFrames);
}
BENCHMARK(ThumbnailsFromBlocks)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

void ThumbnailsOfAWholeBuffer(benchmark::State& state)
{
    Audio::StereoPool pool(64, 4);
    auto buffer = pool.newBuffer();
    juce::AudioBuffer<float> block(2, Audio::StereoBuffer::chunkFrames);
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample(0, i, std::sin(0.01f * float(i))), block.setSample(1, i, std::cos(0.013f * float(i)));
    const int frames = seconds * rate;
    for (int at = 0; at < frames; at += block.getNumSamples())
        buffer->copyFrom(at, block, std::min(block.getNumSamples(), frames - at));
    for (auto _ : state)
    {
        Audio::MinMaxThumbnail minMax;
        Audio::RmsThumbnail rms;
        minMax.init(frames, true);
        rms.init(frames, false);
        Audio::build_thumbnails(*buffer, minMax, rms);
        benchmark::DoNotOptimize(minMax.samples.load());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(frames));
}
BENCHMARK(ThumbnailsOfAWholeBuffer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
