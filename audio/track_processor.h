#pragma once
// The audio processor behind every track. The graph calls its processBlock
// once per block; the base turns the block into an interval of beats from the
// transport, gathers the MIDI that reaches the track through cables, applies
// the one-block silence request and the detached state, hands everything to
// the subclass, and afterwards publishes the MIDI the track produced, so that
// tracks cabled to this one read it in the same block.
#include "audio/midi_event.h"
#include "audio/plain_processor.h"
#include "audio/transport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

namespace Score { class Loop; }

namespace Audio {

class Track;

class TrackProcessor : public PlainProcessor<juce::AudioProcessor>
{
public:
    /// Events the gathered and published lists hold without growing.
    static constexpr std::size_t reservedEvents = 1024;

    TrackProcessor(Transport& transport, Track& track);

    /// Audio thread: one block (see the class comment).
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) final;

    /// Renders the block [beginBeat, endBeat); `audio` holds the track's live
    /// input, `midi` what the graph routed to the processor. Audio thread.
    virtual void processBlock_(double beginBeat, double endBeat, double outputLatencyBeats,
                               juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) = 0;
    /// A new processor of the same class for another track and transport.
    virtual std::unique_ptr<TrackProcessor> clone(Transport& transport, Track& track) const = 0;
    /// The record loop under the play head was panicked. Audio thread.
    virtual void panic(Score::Loop& loop) = 0;
    /// The track holds regions now: builds what playing them needs, which a
    /// track that holds none goes without. Main thread.
    virtual void prepareForRegions() {}

    const juce::String getName() const override { return "TrackProcessor"; }
    /// Forgets the cached output latency, so that a device change re-reads it.
    void prepareToPlay(double, int) override { latencySamples = -1; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    Track& track() const noexcept { return track_; }
    Transport& transport() const noexcept { return transport_; }

    /// Set when the channel that runs this processor is torn down; from then
    /// on every block is silent and neither the track nor the transport is touched.
    std::atomic<bool> detached { false };
    /// The cached output latency of the device in samples; -1 until read.
    int latencySamples = -1;
    /// The transport's state as of the end of this processor's previous block.
    std::atomic<TransportState> lastTransportState { TransportState::Stopped };
    /// The track passes its live input this block (read by the track header).
    std::atomic<bool> monitoring { true };
    /// The user's audition switch for the track.
    std::atomic<bool> audition { false };
    /// One-shot request: the next block is silent and hears no MIDI.
    std::atomic<bool> silenceNextBlock { false };
    /// The track is fed only by other tracks; written by the device callback every block.
    std::atomic<bool> derived { false };
    /// The feeds_version() for which `derived` was worked out; the device callback's own.
    std::uint64_t derivedFeeds = std::numeric_limits<std::uint64_t>::max();
    /// Asks the processor to end every note on every MIDI channel (the device
    /// watch's sweep). Any thread; a new request starts the sweep again.
    void requestAllNotesOff() noexcept { allNotesOffChannels_.store(midiChannels); }
    /// Whether a sweep is still under way.
    bool allNotesOffPending() const noexcept { return allNotesOffChannels_.load() > 0; }

    static constexpr int midiChannels = 16;
    /// The beat interval of the block last rendered, for the interface to follow where the track plays.
    std::atomic<double> lastBlockBegin { 0.0 };
    std::atomic<double> lastBlockEnd { 0.0 };
    /// The MIDI that reached the track through cables this block. Audio thread.
    std::vector<Midi::event_with_address_t> inputEvents;

protected:
    Track& track_;
    Transport& transport_;

private:
    /// Channels of the sweep still to be sent.
    std::atomic<int> allNotesOffChannels_ { 0 };

private:
    /// One MIDI channel of the sweep per block, in ascending order: 128
    /// note-offs, then controllers 123 and 120, after the track's own MIDI.
    /// Spread over blocks, the sweep never puts thousands of events into one
    /// buffer, whose every copy in the graph costs the square of its size.
    void continueAllNotesOff_(juce::MidiBuffer& midi);
    void gatherMidiInput_();
    void publishMidiOutput_(const juce::MidiBuffer& midi);
};

} // namespace Audio
