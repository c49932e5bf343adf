#pragma once
// The track processor of instrument and MIDI tracks: each block it runs the
// MIDI that reaches the track (through cables, and what other threads
// queued for it) through the track's effects, the looper and then note
// repeat, whose output goes on to the track's instrument. Its parameters are
// the effects' parameters, numbered one effect after another, and its state
// blob stores their values.
#include "audio/score_based_effects.h"
#include "audio/track_processor.h"

#include <array>
#include <atomic>
#include <memory>

namespace ns { class scoped_repeating_timer; }

namespace Midi { class Looper; class NoteRepeat; }

namespace Audio {

class MidiTrackProcessor final : public TrackProcessor
{
public:
    /// Messages the queue holds between two blocks.
    static constexpr std::size_t queueSlots = 256;

    MidiTrackProcessor(Transport& transport, Track& track);
    ~MidiTrackProcessor() override;

    const juce::String getName() const override { return "MidiTrackProcessor"; }
    void getStateInformation(juce::MemoryBlock& block) override;
    /// Reads a blob of "MidiTrackProcessorState" (any letter case); a missing value sets its parameter to 0.
    void setStateInformation(const void* data, int size) override;

    /// Audio thread.
    void processBlock_(double beginBeat, double endBeat, double outputLatencyBeats, juce::AudioBuffer<float>& audio,
                       juce::MidiBuffer& midi) override;
    std::unique_ptr<TrackProcessor> clone(Transport& transport, Track& track) const override;
    /// Audio thread: the looper plays the loop's panic take from the next block.
    void panic(Score::Loop& loop) override;

    /// Any thread but the audio thread: queues a message of up to three bytes
    /// for the next block. False when the queue is full; nobody waits.
    bool push(const Midi::Message& message);

    Midi::EffectChain& chain() noexcept { return chain_; }
    Midi::Looper& looper() const;
    /// Main thread: makes takes ready for the looper. A timer calls it while
    /// the processor lives on the main thread.
    void prepareTakes();

private:
    Midi::EffectChain chain_;
    /// A ring of published messages: a slot's sequence number says whether
    /// it is free (index), filled (index + 1) or taken by a producer (-1).
    struct Slot
    {
        std::atomic<std::int64_t> sequence;
        Midi::Message message;
    };
    std::array<Slot, queueSlots> slots_;
    alignas(64) std::atomic<std::int64_t> reserved_ { 0 };
    alignas(64) std::int64_t read_ = 0;
    std::unique_ptr<ns::scoped_repeating_timer> supplyTimer_;
};

} // namespace Audio
