#include "audio/sequencer.h"

#include "application/document.h"
#include "audio/ahead_job.h"
#include "audio/feed_version.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "base/dispatch.h"
#include "model/loop.h"
#include "model/realtime_thread.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Audio {

namespace {

/// Sample i of every channel times i ÷ n (fade in) or 1 − i ÷ n (fade out).
void fade(juce::AudioBuffer<float>& buffer, int n, bool in)
{
    if (buffer.getNumChannels() == 0 || n == 0 || buffer.hasBeenCleared())
        return;
    const float length = static_cast<float>(n);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        float* samples = buffer.getWritePointer(c);
        for (int i = 0; i < n; ++i)
        {
            const float ratio = static_cast<float>(i) / length;
            samples[i] *= in ? ratio : 1.0f - ratio;
        }
    }
}

void clearOutputs(float* const* outputs, int numOutputs, int numSamples)
{
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear(outputs[c], numSamples);
}

bool isAutomationTrack(const Track& track)
{
    return track.trackType() == Track::command || track.trackType() == Track::control;
}

} // namespace

/// What a song-end notice needs once it runs on the main thread.
struct Sequencer::Notice
{
    explicit Notice(Sequencer& owner) : sequencer(&owner) {}
    Sequencer* sequencer;
    /// One notice at a time: a stalled main thread is not flooded with them.
    std::atomic<bool> pending { false };
};

Sequencer::Sequencer() : notice_(std::make_shared<Notice>(*this))
{
    tracks_.reserve(initialTrackCapacity);
    // Enough for the MIDI that the track processors pass along in a block.
    incomingMidi_.ensureSize(16384);
}

Sequencer::~Sequencer()
{
    setProcessor(nullptr);
    notice_->sequencer = nullptr;
}

void Sequencer::setProcessor(juce::AudioProcessor* processor)
{
    if (processor == processor_)
        return;
    const double rate = sampleRate_.load();
    const int block = blockSize_.load();
    if (processor != nullptr && rate > 0.0 && block > 0)
    {
        processor->setPlayConfigDetails(numInputChannels_, numOutputChannels_, rate, block);
        processor->prepareToPlay(rate, block);
    }
    juce::AudioProcessor* old = nullptr;
    {
        const juce::ScopedLock sl(lock);
        old = isPrepared_ ? processor_ : nullptr;
        processor_ = processor;
        isPrepared_ = true;
    }
    if (old != nullptr)
        old->releaseResources();
}

void Sequencer::reserveTracks(std::size_t count)
{
    if (count <= tracks_.capacity())
        return;
    const juce::ScopedLock sl(lock);
    tracks_.reserve(std::max(count, tracks_.capacity() * 2));
}

void Sequencer::sizeBuffers_(int channels, int samples)
{
    // The device's block size decides the buffers: JACK and ALSA allow long
    // periods, and a jump renders the whole block into the scratch buffer.
    scratch_.setSize(std::max(channels, 2), std::max(samples, 1));
    scratch_.clear();
    const int extraInputs = std::max(numInputChannels_ - numOutputChannels_, 0);
    tempBuffer_.setSize(std::max(extraInputs, 1), std::max(samples, 1));
}

void Sequencer::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    const double rate = device->getCurrentSampleRate();
    const int block = device->getCurrentBufferSizeSamples();
    const int inputs = device->getActiveInputChannels().countNumberOfSetBits();
    const int outputs = device->getActiveOutputChannels().countNumberOfSetBits();
    {
        const juce::ScopedLock sl(lock);
        numInputChannels_ = inputs;
        numOutputChannels_ = outputs;
        sampleRate_.store(rate);
        blockSize_.store(block);
        channels_.assign(static_cast<std::size_t>(std::max(inputs, outputs) + 2), nullptr);
        sizeBuffers_(std::max(inputs, outputs), block);
    }
    followPriority_.store(true);
    if (juce::AudioProcessor* current = processor_)
    {
        if (isPrepared_)
            current->releaseResources();
        setProcessor(nullptr);
        setProcessor(current);
    }
}

void Sequencer::audioDeviceStopped()
{
    const juce::ScopedLock sl(lock);
    if (processor_ != nullptr && isPrepared_)
        processor_->releaseResources();
    sampleRate_.store(0.0);
    blockSize_.store(0);
    isPrepared_ = false;
    tempBuffer_.setSize(1, 1);
}

void Sequencer::runProcessor_(juce::AudioBuffer<float>& buffer)
{
    processor_->processBlock(buffer, incomingMidi_);
}

// audio thread
void Sequencer::audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                                 int numOutputs, int numSamples,
                                                 const juce::AudioIODeviceCallbackContext&)
{
    const Utility::RealtimeScope realtime;
    const juce::ScopedNoDenormals noDenormals;
    incomingMidi_.clear();
    if (followPriority_.exchange(false))
    {
        AheadJob::followThisThread();
        audioStack_.store(__builtin_frame_address(0));
    }

    const juce::ScopedLock sl(lock);
    const int totalChannels = std::max(numInputs, numOutputs);
    if (scratch_.getNumChannels() < totalChannels || scratch_.getNumSamples() < numSamples)
    {
        // The device delivered more than it announced at its start; growing
        // here allocates, which is better than overrunning.
        sizeBuffers_(totalChannels, numSamples);
    }
    if (channels_.size() < static_cast<std::size_t>(totalChannels))
        channels_.assign(static_cast<std::size_t>(totalChannels) + 2, nullptr);

    // The working buffer, as the library's processor player builds it: the
    // output channels carry the inputs, extra inputs go to a buffer of their own.
    int used = 0;
    if (numInputs > numOutputs)
    {
        for (int c = 0; c < numOutputs; ++c)
            channels_[static_cast<std::size_t>(used++)] = outputs[c];
        if (tempBuffer_.getNumChannels() < numInputs - numOutputs || tempBuffer_.getNumSamples() < numSamples)
            tempBuffer_.setSize(numInputs - numOutputs, numSamples);
        for (int c = 0; c < numInputs - numOutputs; ++c)
            channels_[static_cast<std::size_t>(used++)] = tempBuffer_.getWritePointer(c);
        for (int c = 0; c < numInputs; ++c)
            if (inputs[c] != nullptr)
                juce::FloatVectorOperations::copy(channels_[static_cast<std::size_t>(c)], inputs[c], numSamples);
            else
                juce::FloatVectorOperations::clear(channels_[static_cast<std::size_t>(c)], numSamples);
    }
    else
    {
        for (int c = 0; c < numOutputs; ++c)
            channels_[static_cast<std::size_t>(used++)] = outputs[c];
        for (int c = 0; c < numOutputs; ++c)
        {
            if (c < numInputs && inputs[c] != nullptr)
                juce::FloatVectorOperations::copy(outputs[c], inputs[c], numSamples);
            else
                juce::FloatVectorOperations::clear(outputs[c], numSamples);
        }
    }

    if (processor_ == nullptr)
    {
        clearOutputs(outputs, numOutputs, numSamples);
        sampleCount += numSamples;
        return;
    }
    const juce::ScopedLock processorLock(processor_->getCallbackLock());
    if (processor_->isSuspended())
    {
        clearOutputs(outputs, numOutputs, numSamples);
        sampleCount += numSamples;
        return;
    }

    juce::AudioBuffer<float> working(channels_.data(), used, numSamples);
    if (Transport* current = transport.load())
        songBlock_(*current, working, outputs, numOutputs, numSamples);
    else
        runProcessor_(working);
    sampleCount += numSamples;
}

// audio thread
void Sequencer::songBlock_(Transport& t, juce::AudioBuffer<float>& working, float* const* outputs, int numOutputs,
                           int numSamples)
{
    secondPass = false;
    Application::Document* song = t.song();
    if (song != nullptr)
        takeTrackSnapshot_(*song);
    else
    {
        tracks_.clear();
        anySolo.store(false);
    }

    const TransportState blockState = t.state.load();
    t.stateSnapshot.store(blockState);
    // A state change drained now shows from the next block; a new position or
    // tempo is seen at once. The tempo snapshot is taken after the drain: a
    // tempo change rescales the position, and the processors turn that
    // position into beats with the snapshot, so the two must match.
    t.processCommands(numSamples);
    t.bpmSnapshot.store(t.bpm.load());
    handlePanic_(t);

    const double rate = Transport::defSampleRate.load();
    const double bpm = t.bpm.load();
    const auto position = static_cast<double>(t.position.load());
    const double b0 = bpm / 60.0 * position / rate;
    const double b1 = bpm / 60.0 * (position + numSamples) / rate;
    const double jumpAt = t.jumpAt.load();
    const double cycleEnd = t.cycleEnd.load();

    if (b0 < jumpAt && jumpAt <= b1)
    {
        crossfadedBlock_(t, working, numSamples, jumpAt, t.jumpTarget.load(), blockState);
        t.jumpTarget.store(0.0);
        t.jumpAt.store(DBL_MAX);
    }
    else if (t.cycleEnabled.load() && b0 < cycleEnd && cycleEnd <= b1)
        crossfadedBlock_(t, working, numSamples, cycleEnd, t.cycleStart.load(), blockState);
    else if (song != nullptr && b1 >= song->endBeats.load())
        songEndBlock_(t, outputs, numOutputs, numSamples, blockState);
    else
        normalBlock_(t, working, numSamples, blockState);

    secondPass_(working);
    previousState_ = blockState;
}

// audio thread
void Sequencer::takeTrackSnapshot_(Application::Document& song)
{
    tracks_.clear();
    bool solo = false;
    const std::uint64_t feeds = feeds_version();
    {
        std::lock_guard guard(song.tracks.mutex);
        for (const auto& track : song.tracks.items())
        {
            if (tracks_.size() == tracks_.capacity())
                break; // reserveTracks keeps room; never grow on this thread
            tracks_.push_back(track.get());
            TrackProcessor* processor = track->processor();
            if (processor != nullptr && processor->derivedFeeds != feeds)
            {
                processor->derived.store(track->derived());
                processor->derivedFeeds = feeds;
            }
            solo = solo || track->solo.load();
        }
    }
    anySolo.store(solo);
}

// audio thread
void Sequencer::handlePanic_(Transport& t)
{
    t.handlePanic([this](double beats) {
        for (Track* track : tracks_)
        {
            if (isAutomationTrack(*track))
                continue;
            TrackProcessor* processor = track->processor();
            if (processor == nullptr)
                continue;
            Score::RegionSequence::Locker locker(track->regions);
            Score::for_each_record_loop_at(locker, beats, [&](Score::Loop& loop) { processor->panic(loop); });
        }
    });
}

// audio thread
void Sequencer::crossfadedBlock_(Transport& t, juce::AudioBuffer<float>& working, int n, double boundary,
                                 double target, TransportState blockState)
{
    const double rate = Transport::defSampleRate.load();
    const double bpm = t.bpm.load();
    const double b0 = bpm / 60.0 * static_cast<double>(t.position.load()) / rate;
    const int k = std::clamp(static_cast<int>(std::lround((boundary - b0) * 60.0 * rate / bpm)), 0, n);
    const int channels = working.getNumChannels();

    const bool firstRender = k != 0;
    if (firstRender)
    {
        // The material up to the boundary, rendered with silence as its input.
        for (int c = 0; c < scratch_.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear(scratch_.getWritePointer(c), n);
        juce::AudioBuffer<float> beforeBoundary(scratch_.getArrayOfWritePointers(), channels, k);
        runProcessor_(beforeBoundary);
        juce::AudioBuffer<float> faded(scratch_.getArrayOfWritePointers(), channels, n);
        fade(faded, n, false);
    }

    t.beatClock.store(t.beatClock.load() + k * t.bpmSnapshot.load() / 60.0 / rate);
    t.positionChangeCount.fetch_add(1);
    // Sample k of the block falls on the target. Positions stay 64-bit.
    t.position.store(static_cast<std::int64_t>(target * 60.0 * rate / bpm) - k);
    if (t.state.load() == TransportState::Recording)
        t.nextTake.fetch_add(1);

    runProcessor_(working);
    fade(working, n, true);
    if (firstRender)
    {
        for (int c = 0; c < channels; ++c)
        {
            if (working.hasBeenCleared())
                working.copyFrom(c, 0, scratch_, c, 0, n);
            else
                working.addFrom(c, 0, scratch_, c, 0, n);
        }
    }
    if (blockState != TransportState::Stopped)
        t.position.fetch_add(n);
    t.bpmSnapshot.store(t.bpm.load());
    t.beatClock.store(t.beatClock.load() + (n - k) * t.bpmSnapshot.load() / 60.0 / rate);
}

// audio thread
void Sequencer::songEndBlock_(Transport& t, float* const* outputs, int numOutputs, int n, TransportState blockState)
{
    clearOutputs(outputs, numOutputs, n);
    if (blockState != TransportState::Stopped)
        postSongEndNotice_(t);
    t.beatClock.store(t.beatClock.load() + n * t.bpmSnapshot.load() / 60.0 / Transport::defSampleRate.load());
}

// audio thread
void Sequencer::normalBlock_(Transport& t, juce::AudioBuffer<float>& working, int n, TransportState blockState)
{
    const TransportState previous = previousState_;
    const bool fadeOut = blockState == TransportState::Stopped && previous != TransportState::Stopped;
    // The block after a stop is rendered once more as it was playing, so that
    // it fades out instead of stopping dead. Only the processors' view of the
    // state changes: a Play drained in this block stays in `state`.
    if (fadeOut)
        t.stateSnapshot.store(previous);
    runProcessor_(working);
    if (blockState == TransportState::Stopped)
    {
        if (fadeOut)
        {
            fade(working, n, false);
            t.stateSnapshot.store(blockState);
        }
    }
    else
    {
        if (previous == TransportState::Stopped)
            fade(working, n, true);
        t.position.fetch_add(n);
    }
    t.beatClock.store(t.beatClock.load() + n * t.bpmSnapshot.load() / 60.0 / Transport::defSampleRate.load());
}

// audio thread
void Sequencer::secondPass_(juce::AudioBuffer<float>& working)
{
    // Command and control tracks do not touch audio; they get the block's
    // length without its channels, so that nothing of theirs reaches the output.
    float* noChannels[1] = { nullptr };
    juce::AudioBuffer<float> blockLength(noChannels, 0, working.getNumSamples());
    secondPass = true;
    for (Track* track : tracks_)
        if (isAutomationTrack(*track))
            if (TrackProcessor* processor = track->processor())
                processor->processBlock(blockLength, incomingMidi_);
    secondPass = false;
}

void Sequencer::postSongEndNotice_(Transport& t)
{
    if (notice_->pending.exchange(true))
        return;
    // The one hand-off of the callback to the main thread; posting the task
    // allocates, once per notice.
    std::weak_ptr<Notice> weak = notice_;
    ns::async_queue(ns::main_queue(), [weak, target = &t] {
        const auto notice = weak.lock();
        if (notice == nullptr)
            return;
        notice->pending.store(false);
        // The transport may be gone by now; it is used only while it is still current.
        if (notice->sequencer != nullptr && notice->sequencer->transport.load() == target)
            target->signal();
    });
}

} // namespace Audio
