// When playing starts, at the wrap of the song loop and where a loop begins
// while the song plays, every stretching loop player would start its
// stretcher afresh in one block: the start pad fed and the start delay
// dropped cost some ten blocks' work each, and a song of many stretched
// tracks overruns its block there. So, while the transport stands and in the
// blocks before, each track sets a spare player where the next start will
// play from and does that start-up a little at a time; the block that starts
// there swaps it in. A start that crosses from one loop into the next (a
// record loop's end and the play loop after it, at a wrap) starts two
// players: the second comes from a read state that plays nothing.
#include "audio/audio_track_processor.h"

#include "audio/track.h"
#include "audio/transport.h"
#include "model/loop.h"

#include <algorithm>
#include <cmath>

namespace Audio {

namespace {

/// How far ahead of the wrap, or of a loop's start, the spare player starts,
/// in device frames: 8192, and at least four blocks, whose half blocks of
/// work then cover a start-up and a first long block.
double prerollFrames(int blockFrames)
{
    return std::max(8192.0, 4.0 * blockFrames);
}

/// Half a block's frames of work per playing block: the start-up is done
/// well before it is needed, and no block carries much of it.
int playingBudget(int blockFrames)
{
    return std::max(blockFrames / 2, RubberbandLoopPlayer::chunkFrames);
}

/// The work of a block before a start `framesLeft` frames ahead of this
/// block's: what the whole lead gives a spare player (half the lead's
/// frames), spread over the blocks left. A spare set at the lead's beginning
/// gets half a block per block; one set again late (a tempo change or an
/// edit just before the start gives it other ratios) gets more, and is ready
/// all the same when its start comes.
int startupBudget(int blockFrames, std::int64_t framesLeft)
{
    const std::int64_t blocksLeft = std::max<std::int64_t>(1, framesLeft / blockFrames);
    const auto lead = static_cast<std::int64_t>(prerollFrames(blockFrames) / 2.0);
    return std::max(playingBudget(blockFrames), static_cast<int>((lead + blocksLeft - 1) / blocksLeft));
}

} // namespace

// audio thread
bool AudioTrackProcessor::prerollWrap_(const Block& block)
{
    if (!transport_.cycleEnabled.load())
        return false;
    const double cycleStart = transport_.cycleStart.load();
    const double cycleEnd = transport_.cycleEnd.load();
    // Beats per frame, and beats to frames, as the play head counts them.
    const double perFrame = tempo_ / 60.0 / block.rate;
    if (!(perFrame > 0.0) || !(cycleStart < cycleEnd))
        return false;
    // A render that ends on the loop's end, to the nearest frame, may be the
    // wrap's first one, of fewer frames than a block: taken for a block, it
    // would put the wrap a frame on and the spare where the wrap does not
    // play from. The blocks before it set the spare for what follows it; here
    // it does what is left of its start-up.
    if (mayBeWrapsFirstRender_(block))
    {
        if (upcomingFor_.n > 0)
            prerollStandby_(upcomingFor_, nullptr, startupBudget(upcomingFor_.n, 0), false);
        return true;
    }
    if (cycleEnd <= block.end || cycleEnd - block.end > prerollFrames(block.n) * perFrame)
        return false;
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

    prerollStandby_(after, &then, startupBudget(block.n, wrap - here), false);
    return true;
}

// audio thread
void AudioTrackProcessor::prerollNext_(const Block& block)
{
    // The first region that begins after this block, as the last search of the list saw it.
    const double next = loopsWindow_.endBelow;
    const double perFrame = tempo_ / 60.0 / block.rate;
    if (!std::isfinite(next) || !(perFrame > 0.0) || next - block.end > prerollFrames(block.n) * perFrame)
        return;
    const std::uint64_t version = track_.regions.version();
    const std::int64_t here = std::llround(block.begin / perFrame);
    // Blocks fall on frames a whole number of blocks apart until the play
    // head jumps or wraps: a song loop whose length is no whole number of
    // blocks puts the next pass's blocks, and the one that starts the loop,
    // on other frames.
    const std::int64_t phase = (here % block.n + block.n) % block.n;
    if (next != nextStart_.regionBegin || version != nextStart_.version || block.n != nextStart_.n
        || tempo_ != nextStart_.tempo || phase != nextStart_.phase)
    {
        // The first later block, with blocks of this size, that plays the loop beginning there.
        nextStart_ = { next, version, block.n, tempo_, phase, -1 };
        std::array<Entry, 2> loops;
        for (std::int64_t from = here + block.n;
             static_cast<double>(from) * perFrame <= next + block.margin && nextStart_.frame < 0; from += block.n)
        {
            const auto p = static_cast<double>(from);
            const Block b { p * perFrame, (p + block.n) * perFrame, block.n, block.rate, tempo_, block.margin };
            findLoops_(b, loops);
            for (const auto& entry : loops)
                if (entry.loop != nullptr && entry.loop->time().begin == next && accepted_(b, entry))
                    nextStart_.frame = from;
        }
    }
    if (nextStart_.frame < 0)
        return;
    const auto p = static_cast<double>(nextStart_.frame);
    const Block target { p * perFrame, (p + block.n) * perFrame, block.n, block.rate, tempo_, block.margin };
    prerollStandby_(target, nullptr, startupBudget(block.n, nextStart_.frame - here), true);
}

// audio thread
void AudioTrackProcessor::prerollStandby_(const Block& after, const Block* then, int budget, bool beside)
{
    if (!playersReady())
        return;
    const std::uint64_t version = track_.regions.version();
    if (after.begin != upcomingFor_.begin || after.n != upcomingFor_.n || after.tempo != upcomingFor_.tempo
        || version != upcomingVersion_)
    {
        // The loops a block plays: in a render that crosses from one loop
        // into the next, the one that ends and the one that begins.
        std::array<Entry, 2> loops;
        const auto played = [&](const Block& b) {
            findLoops_(b, loops);
            std::size_t count = 0;
            upcoming_ = {};
            for (auto& entry : loops)
                if (accepted_(b, entry) && !(beside && playing_(entry)))
                    upcoming_[count++] = { std::move(entry), b };
            return count;
        };
        if (played(after) == 0 && (then == nullptr || played(*then) == 0))
        {
            dropStandby_();
            return;
        }
        upcomingFor_ = after;
        upcomingVersion_ = version;
    }

    // Each upcoming loop keeps the player already set for it, or takes one
    // that plays nothing now and waits for no other upcoming loop.
    std::array<Plan, 2> plans;
    std::array<ReadState*, 2> chosen {};
    const auto idle = idlePlayers_();
    for (std::size_t u = 0; u < upcoming_.size(); ++u)
    {
        if (upcoming_[u].entry.loop == nullptr)
            continue;
        plans[u] = plan_(upcoming_[u].target, upcoming_[u].entry);
        for (auto* player : idle)
            if (player != nullptr && (*player)->standsBy() && (*player)->waitsFor(upcoming_[u].entry, plans[u]))
            {
                // Set at an older tempo, it goes on at this one's ratio, from
                // where in the take it was set.
                chosen[u] = player->get();
                const std::int64_t setAt = chosen[u]->aimed.position;
                chosen[u]->aimed = plans[u];
                chosen[u]->aimed.position = setAt;
            }
    }
    for (std::size_t u = 0; u < upcoming_.size(); ++u)
    {
        if (upcoming_[u].entry.loop == nullptr || chosen[u] != nullptr)
            continue;
        for (auto* player : idle)
            if (player != nullptr && player->get() != chosen[0] && player->get() != chosen[1])
            {
                chosen[u] = player->get();
                if (chosen[u]->standsBy() && chosen[u]->plays(upcoming_[u].entry, plans[u]))
                    spareResets.fetch_add(1, std::memory_order_relaxed);
                aim_(*chosen[u], upcoming_[u].entry, plans[u]);
                chosen[u]->standingBy = true;
                break;
            }
    }
    for (std::size_t u = 0; u < upcoming_.size(); ++u)
        if (chosen[u] != nullptr)
            chosen[u]->player.preroll(plans[u].speed, plans[u].semitones, budget, upcoming_[u].target.n);
}

// audio thread
bool AudioTrackProcessor::playing_(const Entry& entry) const
{
    return std::any_of(readStates_.begin(), readStates_.end(), [&](const auto& state) {
        return !state->standsBy() && state->loop != nullptr && state->clip == entry.take
            && state->regionBegin == entry.loop->time().begin;
    });
}

// audio thread
std::array<std::unique_ptr<AudioTrackProcessor::ReadState>*, AudioTrackProcessor::loopPlayers>
AudioTrackProcessor::idlePlayers_()
{
    std::array<std::unique_ptr<ReadState>*, loopPlayers> idle { &standby_ };
    std::size_t count = 1;
    for (auto& state : readStates_)
        if (state->loop == nullptr || state->standsBy())
            idle[count++] = &state;
    return idle;
}

// audio thread
std::unique_ptr<AudioTrackProcessor::ReadState>* AudioTrackProcessor::readyFor_(const Entry& entry, const Plan& plan,
                                                                                const std::unique_ptr<ReadState>& slot)
{
    for (auto* player : idlePlayers_())
        if (player != nullptr && player != &slot && (*player)->standsBy() && (*player)->waitsFor(entry, plan))
            return player;
    return nullptr;
}

// audio thread
void AudioTrackProcessor::dropStandby_()
{
    for (auto* player : { &standby_, &readStates_[0], &readStates_[1] })
        if (player == &standby_ || (*player)->standsBy())
        {
            release_((*player)->clip);
            (*player)->forget();
        }
    upcoming_ = {};
    upcomingFor_ = {};
    upcomingVersion_ = 0;
}

} // namespace Audio
