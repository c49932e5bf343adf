#include "arrangement/loops/loop_tempo.h"

#include "model/stereo_buffer.h"
#include "model/tempo.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace event_surface {

namespace {

/// Beat tracking needs a few beats; more than this adds time, not accuracy.
constexpr double longestAnalysisSeconds = 30.0;
/// The rate the mix is analysed at: the beats of a loop lie far below it.
constexpr double analysisRate = 5512.5;
constexpr unsigned windowSize = 256;
constexpr unsigned hopSize = 64;
/// Fewer beat intervals than this are no steady beat.
constexpr std::size_t fewestIntervals = 3;

struct tempo_deleter
{
    void operator()(aubio_tempo_t* t) const { del_aubio_tempo(t); }
};
struct fvec_deleter
{
    void operator()(fvec_t* v) const { del_fvec(v); }
};

} // namespace

loop_fit fit_loop_to_bars(double seconds, std::optional<double> estimated_bpm, double beats_per_bar)
{
    const double bpm = estimated_bpm && std::isfinite(*estimated_bpm) && *estimated_bpm > 0.0 ? *estimated_bpm
                                                                                            : Score::defaultTempo;
    if (!(beats_per_bar > 0.0))
        beats_per_bar = 4.0;
    // The tempo of b bars is b × beats_per_bar × 60 / seconds, rising with b.
    const double barsPerSecondAtOneBpm = 1.0 / (60.0 * beats_per_bar);
    constexpr double slack = 1e-9;
    const int fewest = std::max(1, static_cast<int>(std::ceil(seconds * Score::minTempo * barsPerSecondAtOneBpm - slack)));
    const int most = static_cast<int>(std::floor(seconds * Score::maxTempo * barsPerSecondAtOneBpm + slack));
    loop_fit fit;
    if (most < 1)
    {
        fit.bars = 0;
        fit.tempo = Score::maxTempo;
        fit.beats = seconds * Score::maxTempo / 60.0;
        return fit;
    }
    const double nearest = std::max(1.0, std::round(seconds * bpm * barsPerSecondAtOneBpm));
    fit.bars = static_cast<int>(std::clamp(nearest, double(fewest), double(std::max(fewest, most))));
    fit.bars = std::min(fit.bars, most);
    fit.beats = fit.bars * beats_per_bar;
    fit.tempo = Score::sanitize_tempo(fit.beats * 60.0 / seconds);
    return fit;
}

std::optional<double> estimate_tempo(const Audio::StereoBuffer& audio, int frames, double sample_rate)
{
    if (frames <= 0 || !(sample_rate > 0.0))
        return std::nullopt;
    const int step = std::max(1, static_cast<int>(sample_rate / analysisRate));
    const double rate = sample_rate / step;
    const int usable = static_cast<int>(std::min<double>(frames, longestAnalysisSeconds * sample_rate));

    std::unique_ptr<aubio_tempo_t, tempo_deleter> tracker(
        new_aubio_tempo("default", windowSize, hopSize, static_cast<uint_t>(std::lround(rate))));
    std::unique_ptr<fvec_t, fvec_deleter> input(new_fvec(hopSize));
    std::unique_ptr<fvec_t, fvec_deleter> output(new_fvec(2));
    if (!tracker || !input || !output)
        return std::nullopt;

    std::vector<double> beats;
    unsigned filled = 0;
    float sum = 0.0f;
    int summed = 0;
    // Walks the buffer's chunks directly: a box average of each step's frames, both channels mixed.
    for (int start = 0; start < usable; start += Audio::StereoBuffer::chunkFrames)
    {
        const auto* chunk = audio.chunks[static_cast<std::size_t>(start / Audio::StereoBuffer::chunkFrames)];
        const int n = std::min(Audio::StereoBuffer::chunkFrames, usable - start);
        const float* left = chunk != nullptr ? (*chunk)[0].data() : nullptr;
        const float* right = chunk != nullptr ? (*chunk)[1].data() : nullptr;
        for (int i = 0; i < n; ++i)
        {
            if (left != nullptr)
                sum += left[i] + right[i];
            if (++summed < step)
                continue;
            input->data[filled++] = sum / static_cast<float>(2 * step);
            sum = 0.0f;
            summed = 0;
            if (filled < hopSize)
                continue;
            filled = 0;
            aubio_tempo_do(tracker.get(), input.get(), output.get());
            if (output->data[0] != 0.0f)
                beats.push_back(aubio_tempo_get_last_s(tracker.get()));
        }
    }

    std::vector<double> intervals;
    for (std::size_t i = 1; i < beats.size(); ++i)
        if (beats[i] > beats[i - 1])
            intervals.push_back(beats[i] - beats[i - 1]);
    if (intervals.size() < fewestIntervals)
        return std::nullopt;
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    const double median = intervals[intervals.size() / 2];
    if (!(median > 0.0))
        return std::nullopt;
    return 60.0 / median;
}

} // namespace event_surface
