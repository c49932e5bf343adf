#pragma once
// The first MIDI effect of every MIDI and instrument track. Each block it
// records the live input into the record loops under the play position (a
// new take per recording pass), passes the input on while the track is
// audible, plays the current takes of the loops under the play position
// quantised and transposed, and ends every note it let out exactly once.
// Its output replaces the block's MIDI buffer.
#include "audio/held_note.h"
#include "audio/midi_effect.h"
#include "audio/take_supply.h"
#include "audio/transport.h"
#include "model/midi_clip.h"
#include "model/midi_sequence.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace Audio { class Track; class TrackProcessor; }
namespace Score { class Loop; class Region; }

namespace Midi {

class Looper final : public Effect
{
public:
    /// Sounding notes, open notes and output events held without growing.
    static constexpr std::size_t reservedNotes = 512;
    static constexpr std::size_t reservedOutput = 4096;
    /// How early a loop about to start takes input and makes its take, in seconds.
    static constexpr double lookAheadSeconds = 0.1;

    explicit Looper(Audio::TrackProcessor& processor);

    void processBlock(bool audition, const qv::interval<double>& beats, juce::MidiBuffer& midi) override;
    std::string name() const override { return "Looper"; }
    /// "Quantize/Metric Value", "Quantize/Amount".
    const std::vector<std::string>& paramNames() const override;
    float parameter(int index) const override;
    std::string paramString(int index) const override;
    void setParameter(int index, float value) override;

    /// Main thread: makes MIDI takes ready and releases the ones let go of.
    void prepareTakes();

    /// Set by the track processor's panic; the looper plays the loop's panic take until the loop's end.
    std::atomic<Score::Loop*> panicLoop { nullptr };
    /// A sustain or sostenuto pedal is known to be down.
    bool sustain() const noexcept { return sustain_; }
    const std::vector<HeldNote>& heldNotes() const noexcept { return heldNotes_; }
    /// A take could not start because none was ready.
    std::atomic<bool> missedTake { false };
    /// Events recorded while their take was busy wait here for the next block.
    static constexpr std::size_t pendingCapacity = 1024;
    /// A recorded event was dropped: its take stayed busy or full for longer than the waiting room lasts.
    std::atomic<bool> lostEvents { false };

private:
    using Output = Score::Sequence<Score::Event<Message, double>>;

    struct LoopSlot
    {
        std::shared_ptr<Score::Region> region;
        std::shared_ptr<Score::Loop> recordLoop;
        std::shared_ptr<Clip> take;
    };

    struct OpenNote
    {
        int note;
        int channel;
        std::shared_ptr<Clip> take;
        double clockAtOn;
        double onset;
    };

    /// The block's figures.
    struct Block
    {
        double b;
        double e;
        Audio::TransportState state;
        double bpm;
        double rate;
        double lookAhead;
        double clock;
        bool audible;
        bool recording;
    };

    void recordEvents_(bool audition, const qv::interval<double>& beats, juce::MidiBuffer& midi);
    void collect_(Block& block);
    void startTakes_(const Block& block);
    void silenceAll_(double at);
    void otherInput_(const Block& block, bool audition, const event_with_address_t& event, bool& written);
    bool recordInput_(const Block& block, const event_with_address_t& event);
    void noteOffInput_(const Block& block, const event_with_address_t& event);
    void playNoteOffs_(const Block& block);
    void stop_(const Block& block);
    void playSlots_(const Block& block);
    void scan_(const Block& block, const LoopSlot& slot, const Score::Loop& region, const EventSequence& events,
               double length, double s, double f, double clock, double base);
    void playNoteOn_(double time, const NoteSource& source, const Message& message);
    void addMessageToSequence_(const std::shared_ptr<Clip>& take, double time, const Message& message);
    void flushPending_();
    void resets_(double at);
    bool sourceReleased_(const Block& block, const NoteSource& source) const;

    Audio::TrackProcessor& processor_;
    Audio::Track& track_;
    Audio::Transport& transport_;
    Audio::TransportState lastState_;
    std::vector<OpenNote> openNotes_;
    std::vector<HeldNote> heldNotes_;
    Output output_;
    std::atomic<float> amount_ { 1.0f };
    bool sustain_ = false;
    std::array<LoopSlot, 2> slots_;
    bool retrigger_ = false;
    std::vector<event_with_address_t> noteOffEvents_;
    std::vector<event_with_address_t> otherEvents_;
    Audio::TakeSupply<Clip> supply_;

    /// An event for a take that was busy (a view or a save reading it) or full.
    struct PendingEvent
    {
        std::shared_ptr<Clip> take;
        TimedMessage event;
    };
    std::array<PendingEvent, pendingCapacity> pending_;
    std::size_t pendingFirst_ = 0;
    std::size_t pendingCount_ = 0;
    /// Main thread: the takes this looper made that are still alive, given room as they fill.
    std::vector<std::weak_ptr<Clip>> madeTakes_;
};

} // namespace Midi
