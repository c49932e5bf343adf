#include "audio/audio_track_processor.h"

#include "application/document.h"
#include "audio/channel_strip_processor.h"
#include "audio/track.h"
#include "base/dispatch.h"
#include "base/repeating_timer.h"
#include "model/audio_clip.h"
#include "model/loop.h"
#include "model/stereo_buffer.h"
#include "model/stereo_pool.h"
#include "model/unheld_release.h"
#include "model/xml_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Audio {

namespace {

constexpr double continuity = 1e-7;
constexpr auto supplyPeriod = std::chrono::milliseconds(100);
constexpr const char* stateTag = "AudioTrackProcessorState";
const double unset = std::numeric_limits<double>::quiet_NaN();
/// Blocks' worth of stretcher start-up a standing block does for where playing starts.
constexpr int standingPrerollBlocks = 4;

/// A window [lo, hi] of beats meets the block [b, e].
bool meets(double lo, double hi, double b, double e)
{
    return (lo >= b && hi <= e) || (lo <= b && hi >= e) || (b < lo && lo < e && e < hi) || (lo < b && b < hi && hi < e);
}

void silence(juce::AudioBuffer<float>& buffer, int start, int n)
{
    if (n > 0 && !buffer.hasBeenCleared())
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear(buffer.getWritePointer(c, start), n);
}

} // namespace

double AudioTrackProcessor::Block::frames(double beats) const
{
    return beats * 60.0 / tempo * rate;
}

void AudioTrackProcessor::ReadState::forget()
{
    loop.reset();
    clip.reset();
    regionBegin = unset;
    startOffset = unset;
    standingBy = false;
}

AudioTrackProcessor::AudioTrackProcessor(Transport& transport, Track& track)
    : TrackProcessor(transport, track), inputCopy_(2, minBlockCapacity)
{
    for (auto& state : readStates_)
    {
        state = std::make_unique<ReadState>();
        state->forget();
    }
    standby_ = std::make_unique<ReadState>();
    standby_->forget();
    madeStates_ = { readStates_[0].get(), readStates_[1].get(), standby_.get() };
    if (ns::is_main_thread())
        supplyTimer_ = std::make_unique<ns::scoped_repeating_timer>(ns::async_repeating(supplyPeriod, [this] { prepareTakes(); }));
}

AudioTrackProcessor::~AudioTrackProcessor() = default;

void AudioTrackProcessor::prepareToPlay(double, int block)
{
    latencySamples = -1;
    const int capacity = std::max(block, minBlockCapacity);
    if (capacity <= inputCopy_.getNumSamples())
        return;
    inputCopy_.setSize(2, capacity);
    if (playersReady())
        sizeForLoops_(capacity);
}

void AudioTrackProcessor::sizeForLoops_(int capacity)
{
    heldInput_.setSize(2, capacity);
    for (auto& buffer : loopBuffers_)
        buffer.setSize(2, capacity);
    // The spare is swapped in for a read state's player, so it plays the same blocks.
    for (ReadState* state : madeStates_)
        state->player.resize(capacity);
}

void AudioTrackProcessor::getStateInformation(juce::MemoryBlock& block)
{
    copyXmlToBinary(juce::XmlElement(stateTag), block);
}

void AudioTrackProcessor::setStateInformation(const void* data, int size)
{
    // The processor keeps nothing: the blob is read only to accept it.
    (void)Utility::xml_from_binary(data, static_cast<std::size_t>(std::max(size, 0)));
}

std::unique_ptr<TrackProcessor> AudioTrackProcessor::clone(Transport& transport, Track& track) const
{
    auto copy = std::make_unique<AudioTrackProcessor>(transport, track);
    if (playersReady())
        copy->prepareForRegions();
    return copy;
}

void AudioTrackProcessor::prepareForRegions()
{
    if (playersReady())
        return;
    // The audio thread leaves the players, their buffers and the recorders'
    // thumbnails alone until they are ready.
    sizeForLoops_(inputCopy_.getNumSamples());
    for (ReadState* state : madeStates_)
        state->player.provideStretchers();
    for (auto& slot : writeStates_)
        slot.thumbnails = std::make_unique<ThumbnailProcessor>();
    for (auto& tail : tails_)
        tail.thumbnails = std::make_unique<ThumbnailProcessor>();
    playersReady_.store(true, std::memory_order_release);
}

void AudioTrackProcessor::prepareTakes()
{
    // What left the song while the audio thread held it goes once it is let go.
    Utility::release_unheld();
    // Once its channel is gone the processor only waits in the graph for the
    // next rebuild; its track may be gone already.
    if (detached.load())
        return;
    const Application::Document* song = track_.document();
    if (song == nullptr)
        return;
    // Room for the longest record loop at the slowest tempo the song can take.
    double longest = 0.0;
    for (const auto& region : track_.regions.snapshot())
        if (region->regionType() == Score::Region::RecordLoop)
        {
            longest = std::max(longest, std::abs(region->time().length()));
            // Takes the recorder filed while another thread held the take lock.
            if (auto* loop = dynamic_cast<Score::Loop*>(region.get()))
                loop->settle();
        }
    // Chunks for takes that outgrow their first one come from the pool, which grows only here.
    song->clipRegistry.pool().reserveMemory();
    const double slowest = 60.0;
    const auto frames = std::ceil(longest * 60.0 / slowest * Transport::defSampleRate.load()) + 2 * Clip::recordedPad;
    const int samples = static_cast<int>(std::min<double>(frames, StereoBuffer::capacity));
    supply_.refill([&]() -> std::shared_ptr<Clip> {
        auto clip = std::make_shared<Clip>(song->clipRegistry, 0);
        if (clip->buffer == nullptr)
            return nullptr;
        clip->minMaxThumbnail.init(samples, true);
        clip->rmsThumbnail.init(samples, false);
        return clip;
    });
    missedTake.store(false);
}

// audio thread
void AudioTrackProcessor::release_(std::shared_ptr<Clip>& clip)
{
    if (clip != nullptr)
        supply_.retire(std::move(clip));
    clip.reset();
}

// audio thread
void AudioTrackProcessor::releaseWritten_(std::shared_ptr<Clip>& clip)
{
    if (clip != nullptr)
        clip->buffer->recording.store(false, std::memory_order_release);
    release_(clip);
}

bool AudioTrackProcessor::unlockedRecordLoop_(const Score::Loop* loop) const
{
    return loop != nullptr && loop->regionType() == Score::Region::RecordLoop && !loop->locked.load();
}

// audio thread
void AudioTrackProcessor::processBlock_(double beginBeat, double endBeat, double, juce::AudioBuffer<float>& audio,
                                        juce::MidiBuffer& midi)
{
    midi.clear();
    const int n = audio.getNumSamples();
    state_ = transport_.stateSnapshot.load();
    tempo_ = transport_.bpmSnapshot.load();
    const Application::Document* song = track_.document();
    const bool active = song != nullptr && song->attached.load();
    bool monitor = active && (derived.load() || audition.load());
    if (state_ == TransportState::Recording && !derived.load())
    {
        const bool recordable = unlockedRecordLoop_(loops_[0].loop.get()) || unlockedRecordLoop_(loops_[1].loop.get());
        monitor = active && recordable && !writeStates_[0].stopped.load() && !writeStates_[1].stopped.load();
    }

    const double rate = Transport::defSampleRate.load();
    const Block block { beginBeat, endBeat, n, rate, tempo_, edgeFrames * tempo_ / 60.0 / rate };
    const int beforeWrap = recordHeld_(block, audio);
    collectLoops_(block);

    const TransportState last = lastTransportState.load();
    if (state_ == TransportState::Stopped)
    {
        if (!monitor)
            silence(audio, 0, n);
        if (last == TransportState::Recording && transport_.cycleEnabled.load())
            discardUnfinishedTake_(block);
        if (last != TransportState::Stopped)
        {
            finishTails_();
            recentFrames_ = 0;
            reset_();
            dropStandby_();
        }
        // Playing starts from here: the standby gets ready to play it, with
        // more work per block than ahead of a wrap, as a standing block
        // renders nothing. Ready in a few blocks, it starts at once even
        // when playing follows a move of the play head closely.
        else if (active)
            prerollStandby_(block, nullptr, standingPrerollBlocks * n, false);
    }
    else if (state_ == TransportState::Playing || state_ == TransportState::Recording)
    {
        if (n > inputCopy_.getNumSamples())
        {
            // Longer than the device said it would ever be: nothing safe to play.
            silence(audio, 0, n);
            monitor = false;
        }
        else
        {
            // Only a recording or a monitored (or fading) input reads the copy.
            if (state_ == TransportState::Recording || monitor || inputPassed_)
            {
                if (audio.hasBeenCleared() || audio.getNumChannels() == 0)
                    inputCopy_.clear();
                else
                    for (int c = 0; c < 2; ++c)
                        inputCopy_.copyFrom(c, 0, audio, std::min(c, audio.getNumChannels() - 1), 0, n);
            }
            if (last == TransportState::Recording && state_ == TransportState::Playing)
                discardUnfinishedTake_(block);
            // A tempo change keeps the play position to the sample, so the
            // beats may step by less than a frame there: no jump.
            if (std::abs(lastEndBeat_ - beginBeat) > continuity + tempo_ / 60.0 / rate)
                reset_();
            if (state_ == TransportState::Recording)
            {
                writeTails_(inputCopy_, beforeWrap, n);
                const std::int32_t nextTake = transport_.nextTake.load();
                if (mayBeWrapsFirstRender_(block))
                    hold_(block, nextTake);
                else
                {
                    // After a wrap, the input just before it is the new pass's pre-roll.
                    record_(block, { inputCopy_, nextTake, beforeWrap > 0 ? &recentInput_ : nullptr,
                                     beforeWrap > 0 ? recentFrames_ : 0 });
                    rememberInput_(inputCopy_, n);
                }
            }
            else
            {
                finishTails_();
                recentFrames_ = 0;
            }
            audio.clear();
            render_(block, audio);
            monitor_(audio, n, monitor);
            if (!prerollWrap_(block))
                prerollNext_(block);
        }
    }
    lastEndBeat_ = endBeat;
    inputPassed_ = monitor;
    lastTransportState.store(state_);
}

// audio thread
void AudioTrackProcessor::collectLoops_(const Block& block)
{
    const double reach = block.end + block.margin;
    // Read before the list: a change made during the search leaves a newer count behind.
    const std::uint64_t version = track_.regions.version();
    if (version == loopsVersion_ && loopsWindow_.holds(block.begin, block.end, reach))
        return;
    // Players that cannot play yet play nothing (and have played nothing).
    if (!playersReady())
        return;
    loopsWindow_ = findLoops_(block, loops_);
    loopsVersion_ = version;
}

// audio thread
RegionWindow AudioTrackProcessor::findLoops_(const Block& block, std::array<Entry, 2>& loops) const
{
    const double reach = block.end + block.margin;
    for (auto& entry : loops)
        entry = {};
    Score::RegionSequence::Locker locker(track_.regions);
    const auto& regions = locker.elements();
    // A loop stays while its fade-out and its take's post-roll run, which
    // reach a margin past its end and may go on into the next block.
    const auto range = [&](double upper) {
        const auto first = std::partition_point(regions.begin(), regions.end(), [&](const auto& region) {
            return region->time().end + block.margin < block.begin;
        });
        const auto last = std::partition_point(first, regions.end(),
                                               [&](const auto& region) { return region->time().begin <= upper; });
        return std::pair { first, last };
    };
    auto [first, last] = range(block.end);
    if (first == last)
        std::tie(first, last) = range(reach);
    std::size_t i = 0;
    for (auto it = first; it != last && i < loops.size(); ++it)
    {
        auto loop = std::dynamic_pointer_cast<Score::Loop>(*it);
        if (loop == nullptr)
            continue;
        Entry& entry = loops[i++];
        entry.recordLoop = loop->regionType() == Score::Region::RecordLoop ? loop : loop->rec_loop(locker);
        if (entry.recordLoop != nullptr)
            entry.take = std::dynamic_pointer_cast<Clip>(entry.recordLoop->current_take());
        entry.loop = std::move(loop);
    }
    return RegionWindow::around(regions, block.begin, block.end, reach);
}

// audio thread
void AudioTrackProcessor::record_(const Block& block, const RecordSource& source)
{
    const juce::AudioBuffer<float>& input = source.input;
    const ChannelStripProcessor* strip = track_.strip();
    if (strip == nullptr || !strip->audible())
        return;
    const Application::Document& song = *track_.document();
    const double songStart = song.startBeats.load();
    const double songEnd = song.endBeats.load();
    for (int i = 0; i < 2; ++i)
    {
        Entry& entry = loops_[static_cast<std::size_t>(i)];
        WriteState& slot = writeStates_[static_cast<std::size_t>(i)];
        if (entry.loop == nullptr)
            continue;
        const std::shared_ptr<Score::Loop> loop = entry.loop;
        const auto span = loop->time();
        const double recStart = std::max(span.begin, songStart) - block.margin;
        if (recStart >= block.end)
            break;
        if (!unlockedRecordLoop_(loop.get()))
            continue;
        if (slot.clip != nullptr && slot.loop != loop)
        {
            if (slot.clip == entry.take)
                slot.loop = loop;
            else
            {
                resetSlot_(slot);
                continue;
            }
        }
        if (block.begin <= recStart && recStart < block.end)
        {
            // A loop after the song loop is never reached: no take for it.
            const bool pastTheSongLoop = transport_.cycleEnabled.load() && span.begin >= transport_.cycleEnd.load();
            if (pastTheSongLoop || !newTake_(i, loop, source.nextTake))
                continue;
            const int k = std::min(block.n, static_cast<int>(std::lround(block.frames(block.end - recStart))));
            if (k > 0)
                recordLoop_(i, *loop, block.end, input, block.n - k, k);
        }
        else if (block.begin > span.begin && block.end > span.end)
        {
            const double tailEnd = std::min(span.end, songEnd) + block.margin;
            if (recStart <= block.begin && block.end <= tailEnd)
                recordLoop_(i, *loop, block.end, input, 0, block.n);
            else if (block.begin <= tailEnd && tailEnd < block.end)
            {
                const int k = std::min(block.n, static_cast<int>(std::lround(block.frames(tailEnd - block.begin))));
                recordLoop_(i, *loop, tailEnd, input, 0, k);
                resetSlot_(slot); // the take is complete
            }
        }
        else
        {
            WriteState& other = writeStates_[1];
            if (i == 0 && slot.clip == nullptr && other.clip != nullptr && other.clip == entry.take)
            {
                slot.loop = std::move(other.loop);
                slot.position = other.position;
                slot.lastBeat = other.lastBeat;
                slot.clip = std::move(other.clip);
                std::swap(slot.thumbnails, other.thumbnails);
                slot.stopped.store(other.stopped.load());
                other.loop.reset();
                other.position = -1;
                other.lastBeat = -1.0;
                other.stopped.store(false);
            }
            if ((entry.take == nullptr || (entry.take->take < source.nextTake && !slot.stopped.load()))
                && newTake_(i, loop, source.nextTake))
            {
                // The pre-roll this block starts after: what of it came just before is recorded first.
                const double missed = block.frames(block.begin - (span.begin - block.margin));
                const int early = std::clamp(static_cast<int>(std::lround(missed)), 0, source.earlierFrames);
                if (early > 0)
                    recordLoop_(i, *loop, block.begin, *source.earlier, source.earlierFrames - early, early);
                slot.clip->offset.exchange(span.begin - block.begin - block.margin + early * block.margin / edgeFrames);
            }
            recordLoop_(i, *loop, block.end, input, 0, block.n);
        }
    }
}

// audio thread
bool AudioTrackProcessor::newTake_(int i, const std::shared_ptr<Score::Loop>& loop, std::int32_t number)
{
    std::shared_ptr<Clip> clip = supply_.take(number);
    if (clip == nullptr)
    {
        missedTake.store(true);
        return false;
    }
    clip->tempo = tempo_;
    clip->sample_rate = Transport::defSampleRate.load();
    clip->padSamples = Clip::recordedPad;
    clip->buffer->recording.store(true, std::memory_order_release);
    WriteState& slot = writeStates_[static_cast<std::size_t>(i)];
    releaseWritten_(slot.clip);
    loops_[static_cast<std::size_t>(i)].take = clip;
    if (auto trimmed = std::dynamic_pointer_cast<Clip>(loop->record_take(clip)))
        release_(trimmed);
    slot.loop = loop;
    slot.clip = std::move(clip);
    slot.position = 0;
    slot.lastBeat = 0.0;
    slot.thumbnails->retarget(&slot.clip->minMaxThumbnail, &slot.clip->rmsThumbnail);
    return true;
}

// audio thread
void AudioTrackProcessor::recordLoop_(int i, Score::Loop& loop, double endBeat, const juce::AudioBuffer<float>& input,
                                      int start, int n)
{
    if (state_ != TransportState::Recording || !unlockedRecordLoop_(&loop))
        return;
    WriteState& slot = writeStates_[static_cast<std::size_t>(i)];
    if (slot.stopped.load() || slot.clip == nullptr || slot.loop == nullptr)
        return;
    const double rate = Transport::defSampleRate.load();
    // The pre-roll, the loop and the post-roll: the player crossfades the
    // post-roll into the pre-roll at every wrap, so without it a recorded
    // loop would dip to half its level at each pass.
    const std::int64_t limit = 2 * std::int64_t { slot.clip->padSamples }
        + std::llround(std::abs(slot.loop->time().length()) * 60.0 / tempo_ * rate);
    const auto k = static_cast<int>(std::min<std::int64_t>(n, limit - slot.position));
    if (k <= 0 || slot.position + k > StereoBuffer::capacity)
        return;
    slot.clip->buffer->copyFrom(static_cast<int>(slot.position), input, start, k);
    slot.thumbnails->addBlock(input.getReadPointer(0, start), input.getReadPointer(1, start), k);
    slot.position += k;
    slot.lastBeat = endBeat;
}

// audio thread
void AudioTrackProcessor::discardUnfinishedTake_(const Block& block)
{
    // Only the take this pass was writing goes: a loop that was not recording
    // keeps the take it had.
    for (auto& entry : loops_)
    {
        if (!unlockedRecordLoop_(entry.loop.get()))
            continue;
        const auto span = entry.loop->time();
        if (block.begin < span.begin || block.end > span.end)
            continue;
        for (auto& slot : writeStates_)
            if (slot.clip != nullptr && slot.loop == entry.loop)
            {
                if (auto removed = std::dynamic_pointer_cast<Clip>(entry.loop->discard_take(slot.clip)))
                {
                    release_(removed);
                    resetSlot_(slot);
                    return;
                }
            }
    }
}

// audio thread
void AudioTrackProcessor::resetSlot_(WriteState& slot)
{
    if (panicLoop_ != nullptr && slot.loop == panicLoop_)
        panicLoop_.reset();
    slot.stopped.store(false);
    slot.loop.reset();
    slot.position = -1;
    slot.lastBeat = -1.0;
    releaseWritten_(slot.clip);
    if (playersReady())
        slot.thumbnails->finish();
}

// audio thread
void AudioTrackProcessor::reset_()
{
    for (auto& state : readStates_)
    {
        // One set ahead for where this block goes stays for it.
        if (state->standsBy())
            continue;
        if (panicLoop_ != nullptr && state->loop == panicLoop_)
            panicLoop_.reset();
        release_(state->clip);
        state->forget();
    }
    for (auto& slot : writeStates_)
        resetSlot_(slot);
}

// audio thread
bool AudioTrackProcessor::accepted_(const Block& block, const Entry& entry) const
{
    if (entry.loop == nullptr)
        return false;
    if (entry.loop == panicLoop_)
        return true;
    if (state_ == TransportState::Recording && unlockedRecordLoop_(entry.loop.get()))
        return false;
    if (entry.recordLoop == nullptr || entry.take == nullptr)
        return false;
    const Application::Document& song = *track_.document();
    const double pad = entry.take->padSamples * tempo_ / 60.0 / block.rate;
    const auto span = entry.loop->time();
    const double lo = std::max(span.begin - pad, song.startBeats.load());
    const double hi = std::min(span.end + pad, song.endBeats.load());
    // A block that starts where the loop's fade-out has ended (to the nearest
    // frame) hears nothing of it: taking it would set a player for silence,
    // and take the player of the loop that follows.
    const double halfFrame = 0.5 * tempo_ / 60.0 / block.rate;
    if (block.begin >= span.end + block.margin - halfFrame)
        return false;
    return (lo <= block.begin && hi >= block.end) || (block.begin <= lo && lo < block.end)
        || (block.begin <= hi && hi < block.end);
}

// audio thread
void AudioTrackProcessor::render_(const Block& block, juce::AudioBuffer<float>& out)
{
    const bool first = accepted_(block, loops_[0]);
    const bool second = accepted_(block, loops_[1]);
    if (first)
    {
        play_(block, loops_[0], 0, out);
        if (second)
            play_(block, loops_[1], 1, out);
    }
    else if (second)
        play_(block, loops_[1], 0, out);
}

// audio thread
void AudioTrackProcessor::play_(const Block& block, const Entry& entry, int s, juce::AudioBuffer<float>& out)
{
    const auto span = entry.loop->time();
    const Plan plan = plan_(block, entry);
    // The first loop into a still empty stereo output plays straight into it:
    // adding it to the cleared output would be a copy of it.
    const bool direct = s == 0 && out.hasBeenCleared() && out.getNumChannels() == 2;
    juce::AudioBuffer<float>& buffer = direct ? out : loopBuffers_[static_cast<std::size_t>(s)];
    const auto mix = [&] {
        if (!direct)
            add_stereo(out, 0, buffer, block.n);
    };

    auto& slot = readStates_[static_cast<std::size_t>(s)];
    auto& other = readStates_[static_cast<std::size_t>(1 - s)];
    // A player set ahead plays only what it was set for.
    if (!slot->plays(entry, plan) || (slot->standsBy() && !slot->waitsFor(entry, plan)))
    {
        // Still playing it in the other slot (its fade-in ended on this
        // block's first frame, and the loop before it with it): it moves over.
        if (!other->standsBy() && other->plays(entry, plan))
            std::swap(slot, other);
        // Where playing starts and at the wrap of the song loop, a player made ready ahead takes over.
        else if (auto* ready = readyFor_(entry, plan, slot))
        {
            // What the slot held goes to the spare's place; it may be set ahead for another loop.
            std::swap(slot, *ready);
            slot->aimed = plan;
            if (ready == &standby_ && !standby_->standsBy())
            {
                release_(standby_->clip);
                standby_->forget();
            }
        }
        else
            aim_(*slot, entry, plan);
        slot->standingBy = false;
    }
    ReadState& state = *slot;
    const bool unready = state.player.fresh() && !state.player.ready();
    // The block its fade-out ends in is a loop's last.
    if (meets(span.end - block.margin, span.end + block.margin, block.begin, block.end) && span.end + block.margin <= block.end)
        state.player.lastBlock();
    state.player.processBlock(0, buffer, block.n, plan.speed, plan.semitones);
    if (unready && state.player.stretched())
        unreadyStarts.fetch_add(1, std::memory_order_relaxed);

    // Fades over 2F at the region edges; F is the edge margin.
    const double f = block.margin;
    const auto ramp = [&](double lo, double hi, bool fadeIn) {
        const double x0 = std::max(block.begin, lo);
        const double x1 = std::min(block.end, hi);
        const int s0 = std::clamp(static_cast<int>(std::lround(block.frames(x0 - block.begin))), 0, block.n);
        const int s1 = std::clamp(static_cast<int>(std::lround(block.frames(x1 - block.begin))), s0, block.n);
        const auto g0 = static_cast<float>((x0 - lo) / (2.0 * f));
        const auto g1 = static_cast<float>((x1 - lo) / (2.0 * f));
        if (fadeIn)
        {
            silence(buffer, 0, s0);
            apply_gain_ramp(buffer, s0, s1 - s0, g0, g1);
        }
        else
        {
            apply_gain_ramp(buffer, s0, s1 - s0, 1.0f - g0, 1.0f - g1);
            if (hi <= block.end)
                silence(buffer, s1, block.n - s1);
        }
    };
    if (meets(span.begin - f, span.begin + f, block.begin, block.end))
    {
        ramp(span.begin - f, span.begin + f, true);
        mix();
        // Its fade-in over, the second loop is the first from the next block on.
        if (s == 1 && span.begin + f < block.end)
            std::swap(readStates_[0], readStates_[1]);
        return;
    }
    if (meets(span.end - f, span.end + f, block.begin, block.end))
    {
        ramp(span.end - f, span.end + f, false);
        mix();
        if (span.end + f <= block.end)
        {
            release_(state.clip);
            state.forget();
        }
        return;
    }
    mix();
}

// audio thread
AudioTrackProcessor::Plan AudioTrackProcessor::plan_(const Block& block, const Entry& entry) const
{
    const Score::Loop& loop = *entry.loop;
    const Clip& take = *entry.take;
    Plan plan;
    const bool follow = entry.recordLoop->tempoAdjust.load();
    const bool adjusted = loop.tempoAdjust.load();
    const double takeTempo = take.tempo > 0.0 ? take.tempo : tempo_;
    plan.speed = follow ? tempo_ / takeTempo : -1.0;
    plan.semitones = loop.pitchChgSemis.load();
    const double beatTempo = adjusted ? takeTempo : tempo_;
    plan.offset = loop.play_offset();
    // A play loop that keeps its own tempo stores its offset in milliseconds;
    // a take's own offset (the pre-roll it missed) is in beats, whatever the tempo rule.
    if (!adjusted && loop.regionType() == Score::Region::PlayLoop)
        plan.offset = std::trunc(plan.offset * 0.001 * block.rate) * (tempo_ / 60.0 / block.rate);
    const auto span = loop.time();
    const int pad = take.padSamples;
    const double padBeats = pad * beatTempo / 60.0 / take.sample_rate;
    const int written = take.frames();
    const auto end = loop.imported()
        ? written - pad
        : static_cast<int>(std::lround(std::abs(entry.recordLoop->time().length()) * 60.0 / beatTempo * take.sample_rate)) + pad;
    plan.position = std::llround((plan.offset - span.begin + padBeats + block.begin) * 60.0 / beatTempo * take.sample_rate);
    plan.samples = { pad, end };
    plan.fadeLength = pad;
    plan.stretch = follow;
    plan.looped = loop.playLooped.load();
    return plan;
}

bool AudioTrackProcessor::ReadState::plays(const Entry& entry, const Plan& plan) const
{
    return clip.get() == entry.take.get() && regionBegin == entry.loop->time().begin && startOffset == plan.offset;
}

bool AudioTrackProcessor::ReadState::waitsFor(const Entry& entry, const Plan& plan) const
{
    if (!plays(entry, plan) || !player.fresh())
        return false;
    if (aimed == plan)
        return true;
    // A tempo change just before the start moves the block that starts the
    // loop against the loop's start, and so where in the take that block
    // begins, by a few frames. Set again, the player would do its whole
    // start-up in the block or two left; set as it is, it plays that pass
    // a fraction of a millisecond off the beat, and the next start is set anew.
    const auto nearFrames = static_cast<std::int64_t>(entry.take->sample_rate / 1000.0);
    Plan atThatSpeed = aimed;
    atThatSpeed.speed = plan.speed;
    if (std::llabs(aimed.position - plan.position) <= nearFrames)
        atThatSpeed.position = plan.position;
    return atThatSpeed == plan && plan.stretch && RubberbandLoopPlayer::stretchesAt(aimed.speed, aimed.semitones)
        && RubberbandLoopPlayer::stretchesAt(plan.speed, plan.semitones);
}

// audio thread
void AudioTrackProcessor::aim_(ReadState& state, const Entry& entry, const Plan& plan)
{
    if (state.clip != entry.take)
    {
        release_(state.clip);
        state.clip = entry.take;
    }
    state.loop = entry.loop;
    state.regionBegin = entry.loop->time().begin;
    state.startOffset = plan.offset;
    state.player.set(entry.take->buffer, entry.take->sample_rate, plan.samples, plan.fadeLength, plan.position,
                     plan.stretch, plan.looped);
    state.aimed = plan;
    state.standingBy = false;
}

// audio thread
void AudioTrackProcessor::monitor_(juce::AudioBuffer<float>& out, int n, bool monitor)
{
    if (!monitor && !inputPassed_)
        return;
    if (monitor && inputPassed_)
    {
        add_stereo(out, 0, inputCopy_, n);
        return;
    }
    // The input comes in or goes out over one block, so the switch does not click.
    const bool copy = out.hasBeenCleared();
    for (int c = 0; c < 2; ++c)
    {
        float* to = out.getWritePointer(c);
        const float* from = inputCopy_.getReadPointer(c);
        for (int i = 0; i < n; ++i)
        {
            const float gain = monitor ? static_cast<float>(i) / n : 1.0f - static_cast<float>(i) / n;
            to[i] = (copy ? 0.0f : to[i]) + gain * from[i];
        }
    }
}

// audio thread
void AudioTrackProcessor::panic(Score::Loop& loop)
{
    WriteState* slot = nullptr;
    for (auto& state : writeStates_)
        if (slot == nullptr && state.loop.get() == &loop)
            slot = &state;
    if (slot == nullptr)
        return;
    panicLoop_ = slot->loop;
    if (auto take = loop.panic_take())
    {
        slot->stopped.store(true);
        if (auto trimmed = std::dynamic_pointer_cast<Clip>(loop.record_take(std::move(take))))
            release_(trimmed);
    }
}

} // namespace Audio
