// When playing starts, and at the wrap of the song loop, every stretching
// loop player would start its stretcher afresh in one block: the start pad
// fed and the start delay dropped cost some ten blocks' work each, and a song
// of many stretched tracks overruns its block there. So, while the transport
// stands and in the blocks before the wrap, each track sets a spare player
// where the next start will play from and does that start-up a little at a
// time; the block that starts there swaps it in.
#include "audio/audio_track_processor.h"

#include "audio/track.h"
#include "audio/transport.h"
#include "model/loop.h"

#include <algorithm>
#include <cmath>

namespace Audio {

namespace {

/// How far ahead of the wrap the spare player starts, in device frames.
constexpr double prerollFrames = 8192.0;

} // namespace

// audio thread
void AudioTrackProcessor::prerollWrap_(const Block& block)
{
    if (!transport_.cycleEnabled.load())
        return;
    const double cycleStart = transport_.cycleStart.load();
    const double cycleEnd = transport_.cycleEnd.load();
    // Beats per frame, and beats to frames, as the play head counts them.
    const double perFrame = tempo_ / 60.0 / block.rate;
    if (!(perFrame > 0.0) || !(cycleStart < cycleEnd) || cycleEnd <= block.end
        || cycleEnd - block.end > prerollFrames * perFrame)
        return;
    const auto beatOf = [&](std::int64_t frame) { return tempo_ / 60.0 * static_cast<double>(frame) / block.rate; };

    // The wrap block: the first later one that reaches the loop's end, with
    // blocks of this size. Its frame k falls on the loop's start, and it is
    // rendered again from k frames before it.
    const std::int64_t here = std::llround(block.begin / perFrame);
    std::int64_t wrap = here + block.n;
    while (beatOf(wrap + block.n) < cycleEnd)
        wrap += block.n;
    const int k = std::clamp(static_cast<int>(std::lround((cycleEnd - beatOf(wrap)) * 60.0 * block.rate / tempo_)), 0,
                             block.n);
    const std::int64_t from = static_cast<std::int64_t>(cycleStart * 60.0 * block.rate / tempo_) - k;
    const auto p = static_cast<double>(from);
    const Block after { p * perFrame, (p + block.n) * perFrame, block.n, block.rate, tempo_, block.margin };
    // Where that render plays nothing (it may lie wholly before the loop's
    // regions), the block after it starts them.
    const Block then { (p + block.n) * perFrame, (p + 2 * block.n) * perFrame, block.n, block.rate, tempo_, block.margin };

    prerollStandby_(after, &then);
}

// audio thread
void AudioTrackProcessor::prerollStandby_(const Block& after, const Block* then)
{
    ReadState& standby = *standby_;
    const std::uint64_t version = track_.regions.version();
    if (after.begin != standbyFor_.begin || after.n != standbyFor_.n || after.tempo != standbyFor_.tempo
        || version != standbyVersion_)
    {
        std::array<Entry, 2> loops;
        // The loop that a block plays first.
        const auto firstPlayed = [&](const Block& b) {
            findLoops_(b, loops);
            return accepted_(b, loops[0]) ? 0 : accepted_(b, loops[1]) ? 1 : -1;
        };
        int first = firstPlayed(after);
        standbyTarget_ = after;
        if (first < 0 && then != nullptr)
        {
            first = firstPlayed(*then);
            standbyTarget_ = *then;
        }
        if (first < 0)
        {
            dropStandby_();
            return;
        }
        standbyEntry_ = std::move(loops[static_cast<std::size_t>(first)]);
        standbyFor_ = after;
        standbyVersion_ = version;
    }
    if (standbyEntry_.loop == nullptr)
        return;
    const Block& target = standbyTarget_;
    const Plan plan = plan_(target, standbyEntry_);
    if (!standby.waitsFor(standbyEntry_, plan))
        aim_(standby, standbyEntry_, plan);
    // Half a block's frames of work per block: the start-up is done well
    // before it is needed, and no block carries much of it.
    standby.player.preroll(plan.speed, plan.semitones, std::max(target.n / 2, RubberbandLoopPlayer::chunkFrames),
                           target.n);
}

// audio thread
void AudioTrackProcessor::dropStandby_()
{
    release_(standby_->clip);
    standby_->forget();
    standbyEntry_ = {};
    standbyFor_ = {};
    standbyTarget_ = {};
    standbyVersion_ = 0;
}

} // namespace Audio
