// Recording across the song loop's wrap. The sequencer renders a wrap block
// twice: the material up to the loop's end, with silence for its input, and
// the block again from the loop's start, with the device's input. A take
// recorded across wraps keeps its padding as a straight one does: its last
// frames before the loop's end are the device's input of the wrap block (not
// the silence of the first render), its post-roll is the input that follows
// the wrap, and the next pass's take starts with the input just before it.
// Which render is a wrap's first half shows only in the next one, so a render
// that may be one is held, with its input, and recorded then.
#include "audio/audio_track_processor.h"

#include "application/document.h"
#include "audio/transport.h"
#include "model/loop.h"
#include "model/stereo_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Audio {

// audio thread
bool AudioTrackProcessor::mayBeWrapsFirstRender_(const Block& block) const
{
    if (!transport_.cycleEnabled.load())
        return false;
    // The first render ends on the loop's end, to the nearest frame.
    const double halfFrame = 0.5 * block.margin / edgeFrames;
    const double cycleEnd = transport_.cycleEnd.load();
    return block.begin < cycleEnd && std::abs(block.end - cycleEnd) <= halfFrame;
}

// audio thread
void AudioTrackProcessor::hold_(const Block& block, std::int32_t nextTake)
{
    // A track that has never held a region has no record loop to record into.
    if (!playersReady())
        return;
    held_ = { block, block.n, nextTake };
    for (int c = 0; c < 2; ++c)
        heldInput_.copyFrom(c, 0, inputCopy_, c, 0, block.n);
}

// audio thread
int AudioTrackProcessor::recordHeld_(const Block& block, const juce::AudioBuffer<float>& audio)
{
    if (held_.frames == 0)
        return 0;
    const HeldRender held = std::exchange(held_, {});
    // A wrap's second render starts as many frames before the loop's start as the first one had.
    const double perFrame = block.margin / edgeFrames;
    const bool wrapped = transport_.cycleEnabled.load()
        && std::abs(block.begin - (transport_.cycleStart.load() - held.frames * perFrame)) <= 0.5 * perFrame
        && held.frames <= block.n;
    if (wrapped)
    {
        if (audio.hasBeenCleared() || audio.getNumChannels() == 0)
            heldInput_.clear();
        else
            for (int c = 0; c < 2; ++c)
                heldInput_.copyFrom(c, 0, audio, std::min(c, audio.getNumChannels() - 1), 0, held.frames);
    }
    const TransportState state = std::exchange(state_, TransportState::Recording);
    collectLoops_(held.block);
    record_(held.block, { heldInput_, held.nextTake });
    state_ = state;
    if (!wrapped)
    {
        // Its frames came before this render's.
        rememberInput_(heldInput_, held.frames);
        return 0;
    }

    // Takes whose loop ended by the wrap but whose post-roll did not go on in tails.
    const Application::Document& song = *track_.document();
    for (std::size_t i = 0; i < writeStates_.size(); ++i)
    {
        WriteState& slot = writeStates_[i];
        if (slot.clip == nullptr || slot.loop == nullptr || slot.stopped.load())
            continue;
        const auto span = slot.loop->time();
        const double tailEnd = std::min(span.end, song.endBeats.load()) + held.block.margin;
        if (span.end > held.block.end + 0.5 * perFrame || tailEnd <= held.block.end)
            continue;
        const std::int64_t limit = 2 * std::int64_t { slot.clip->padSamples }
            + std::llround(std::abs(span.length()) * 60.0 / tempo_ * held.block.rate);
        Tail& tail = tails_[i];
        if (tail.clip != nullptr)
            finishTails_();
        tail.clip = std::move(slot.clip);
        tail.position = slot.position;
        tail.remaining = static_cast<int>(std::clamp<std::int64_t>(
            std::llround(held.block.frames(tailEnd - held.block.end)), 0, limit - slot.position));
        std::swap(tail.thumbnails, slot.thumbnails);
        resetSlot_(slot);
    }
    return held.frames;
}

// audio thread
void AudioTrackProcessor::writeTails_(const juce::AudioBuffer<float>& input, int from, int n)
{
    for (Tail& tail : tails_)
    {
        if (tail.clip == nullptr)
            continue;
        const auto room = std::max<std::int64_t>(StereoBuffer::capacity - tail.position, 0);
        const int k = static_cast<int>(std::clamp<std::int64_t>(std::min(tail.remaining, n - from), 0, room));
        if (k > 0)
        {
            tail.clip->buffer->copyFrom(static_cast<int>(tail.position), input, from, k);
            tail.thumbnails->addBlock(input.getReadPointer(0, from), input.getReadPointer(1, from), k);
            tail.position += k;
            tail.remaining -= k;
        }
        if (tail.remaining <= 0 || tail.position >= StereoBuffer::capacity)
        {
            tail.thumbnails->finish();
            releaseWritten_(tail.clip);
        }
    }
}

// audio thread
void AudioTrackProcessor::finishTails_()
{
    for (Tail& tail : tails_)
        if (tail.clip != nullptr)
        {
            tail.thumbnails->finish();
            releaseWritten_(tail.clip);
        }
}

// audio thread
void AudioTrackProcessor::rememberInput_(const juce::AudioBuffer<float>& input, int n)
{
    const int kept = std::min(edgeFrames - std::min(n, edgeFrames), recentFrames_);
    for (int c = 0; c < 2; ++c)
    {
        float* recent = recentInput_.getWritePointer(c);
        std::memmove(recent, recent + recentFrames_ - kept, sizeof(float) * static_cast<std::size_t>(kept));
        const int added = std::min(n, edgeFrames);
        if (input.hasBeenCleared())
            juce::FloatVectorOperations::clear(recent + kept, added);
        else
            juce::FloatVectorOperations::copy(recent + kept, input.getReadPointer(c, n - added), added);
    }
    recentFrames_ = kept + std::min(n, edgeFrames);
}

} // namespace Audio
