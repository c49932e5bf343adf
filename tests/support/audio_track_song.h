#pragma once
// A song with one audio track cabled to the master output and fed from the
// hardware input, with helpers to make takes and loops and to run the song
// through the device callback while recording what the output played at
// each song sample.
#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "model/audio_clip.h"
#include "model/loop.h"
#include "model/stereo_buffer.h"
#include "tests/support/offline_song.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace vyr::test {

class audio_track_song : public offline_song
{
public:
    explicit audio_track_song(double rate = 44100.0, int block = 256)
        : offline_song(rate, block), track(song->create_track(Audio::Track::audio))
    {
        song->endBeats = 100000.0;
        song->mixer->connect(track.channel()->audioOutputs.at(0), patchbay.master(), {}, {});
        song->mixer->connect(&hardwareInput(), track.channel()->audioInputs.at(0), {}, {});
    }

    /// Song samples of a beat at the transport's tempo.
    std::int64_t sample(double beats) { return std::llround(beats * 60.0 / transport().bpm.load() * device.getCurrentSampleRate()); }

    /// A take of `frames` frames (pads included) whose frame i holds f(i) on both channels.
    std::shared_ptr<Audio::Clip> take(double rate, double tempo, int pad, int frames, const std::function<float(int)>& f,
                                      int number = 0)
    {
        auto clip = std::make_shared<Audio::Clip>(song->clipRegistry, number);
        clip->sample_rate = rate;
        clip->tempo = tempo;
        clip->padSamples = pad;
        std::vector<float> samples(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            samples[static_cast<std::size_t>(i)] = f(i);
        clip->buffer->append(samples.data(), samples.data(), frames);
        return clip;
    }

    /// A loop on the track, in time order with the others.
    std::shared_ptr<Score::Loop> loop(double begin, double end, Score::Region::Type type, bool tempoAdjust,
                                      bool looped = true, std::string recordLoopName = {})
    {
        auto region = Score::Region::make_region(&track.regions, { begin, end }, type, std::move(recordLoopName), 0.0,
                                                 looped, false, tempoAdjust, 0);
        Score::RegionSequence::Locker(track.regions).push_back(region);
        track.processor()->prepareForRegions();
        return std::static_pointer_cast<Score::Loop>(region);
    }

    /// The hardware input as a function of the song sample (silence by default).
    std::function<float(std::int64_t)> input_signal = [](std::int64_t) { return 0.0f; };

    /// Runs blocks until the play position reaches `until` (or `limit` blocks
    /// passed). Output samples land in `played` at their song sample; samples
    /// never played stay NaN.
    void run_until(std::int64_t until, int limit = 100000)
    {
        const int n = device.getCurrentBufferSizeSamples();
        for (int b = 0; b < limit && transport().position.load() < until; ++b)
            run_block(n);
    }

    /// Runs `count` blocks, recording as run_until does.
    void run_blocks(int count)
    {
        for (int b = 0; b < count; ++b)
            run_block(device.getCurrentBufferSizeSamples());
    }

    /// Plays from `from` (position set while stopped) until `until`.
    void play(std::int64_t from, std::int64_t until, Audio::TransportCommand kind = Audio::TransportCommand::Play)
    {
        transport().position = from;
        post(kind);
        run_until(until);
    }

    /// Stops and runs the blocks until the processors have seen the stop
    /// (the command's block and the fade-out block still play).
    void stop()
    {
        post(Audio::TransportCommand::Stop);
        run_blocks(3);
    }

    float at(std::int64_t songSample) const
    {
        return songSample >= 0 && songSample < static_cast<std::int64_t>(played.size())
            ? played[static_cast<std::size_t>(songSample)]
            : std::numeric_limits<float>::quiet_NaN();
    }

    Audio::Track& track;
    std::vector<float> played;

private:
    void run_block(int n)
    {
        const std::int64_t p = transport().position.load();
        for (int c = 0; c < input.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                input.setSample(c, i, input_signal(p + i));
        const auto& out = block(n);
        if (transport().position.load() != p + n)
            return;
        if (played.size() < static_cast<std::size_t>(p + n))
            played.resize(static_cast<std::size_t>(p + n), std::numeric_limits<float>::quiet_NaN());
        for (int i = 0; i < n; ++i)
            played[static_cast<std::size_t>(p + i)] = out.getSample(0, i);
    }
};

/// The frequency of the signal in [from, to) from its rising zero crossings.
inline double frequency(const std::vector<float>& x, std::int64_t from, std::int64_t to, double rate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (auto i = from + 1; i < to; ++i)
    {
        const float a = x[static_cast<std::size_t>(i - 1)], b = x[static_cast<std::size_t>(i)];
        if (a < 0.0f && b >= 0.0f)
        {
            const double t = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) / (last - first) * rate : 0.0;
}

} // namespace vyr::test
