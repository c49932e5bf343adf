#pragma once
// The play state of one song: stopped, playing or recording, its tempo and
// play position, the take counter, the cycle range, a one-shot jump, the
// panic request and the visual-metronome switch. Any thread asks for state,
// tempo and position changes through a lock-free command ring that only the
// audio thread drains, once per block; the transport also reports the play
// position to every processor of the main graph through its play head.
#include "model/automation_destination.h"
#include "model/mpsc_ring.h"
#include "model/object.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <optional>

namespace Application { class Document; }

namespace Audio {

class TransportHost;

/// The play states, as the transport's "state" holds them.
enum class TransportState : std::int32_t { Stopped = 0, Playing = 1, Recording = 2 };

/// The kinds of command of the command ring.
enum class TransportCommand : std::int32_t {
    Stop = 0,
    Play = 1,
    Record = 2,
    SetTempo = 3,           ///< payload: double, beats per minute
    SetPositionSamples = 4, ///< payload: signed 64-bit, samples
    SetPositionBeats = 5,   ///< payload: double, beats
};

/// One slot of the command ring: a kind and an 8-byte payload.
struct TransportCommandSlot
{
    TransportCommand kind = TransportCommand::Stop;
    std::uint64_t payload = 0;

    double payloadDouble() const noexcept { return std::bit_cast<double>(payload); }
    std::int64_t payloadInt() const noexcept { return std::bit_cast<std::int64_t>(payload); }
};

class Transport final : public Application::Object, public Score::Automation::DestinationTarget
{
public:
    /// The audio library's play head on the main graph: it reports the
    /// position of whichever transport owns it.
    class PlayHead final : public juce::AudioPlayHead
    {
    public:
        /// Any thread that processes the graph; always gives a position.
        juce::Optional<PositionInfo> getPosition() const override;

        std::atomic<Transport*> owner { nullptr };
    };

    static constexpr std::size_t ringSlots = 64;

    /// The sample rate of every beat/sample conversion of the engine: 44100
    /// until a new song's transport or a device change sets the device's rate.
    inline static std::atomic<double> defSampleRate { 44100.0 };
    /// Installed on the main graph by the patch bay.
    static PlayHead playHead;

    /// A new song's transport (main thread): becomes the engine's current
    /// transport, owns the play head and sets defSampleRate to the device's rate.
    Transport(Application::Document* song, TransportHost& host);
    /// A transport read from the song's XML; defSampleRate is left alone.
    Transport(const juce::XmlElement* element, TransportHost& host);
    ~Transport() override;

    int type() const override { return Application::ObjectType::transport; }
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override { return {}; }
    Children children() override { return {}; }
    Children weakChildren() override { return {}; }

    /// Destinations on the transport name it by its own id and always act on its processor.
    std::string destinationKey(const juce::AudioProcessor* processor) const override;
    juce::AudioProcessor* destinationProcessor(const std::string& key) override;

    /// Any thread: queues a command for the next block. False when the ring
    /// is full; the command is then dropped. Never waits.
    [[nodiscard]] bool postCommand(TransportCommand kind);
    [[nodiscard]] bool postCommand(TransportCommand kind, double payload);
    [[nodiscard]] bool postCommand(TransportCommand kind, std::int64_t payload);

    /// Main thread: moves the play position to the beat, held to the song's
    /// span when the transport belongs to a song. False when the ring is full.
    [[nodiscard]] bool positionBeats(double beats);

    // audio thread: drains the command ring, once per block, after the
    // block's state snapshot was taken and before its tempo snapshot. Given
    // the block's frames, a tempo change that would fall in a block that
    // wraps the song loop, at the old tempo or at the new one, waits for the
    // next block (two at most): the loops the wrap starts were made ready
    // ahead at the old tempo, for where it would have started them.
    void processCommands(int blockFrames = 0);

    /// Audio thread, each block after processCommands: clears a panic request
    /// unless recording; when one is pending, calls `switchRecordLoopsAt(p)`
    /// with the play position in beats (converted with bpmSnapshot), whose
    /// task is to hand every record loop sounding at p to its track
    /// processor's panic, and then clears the request.
    template <class Visit>
    void handlePanic(Visit&& switchRecordLoopsAt)
    {
        if (state.load() != TransportState::Recording)
            panic.store(0);
        if (panic.load() == 1)
        {
            switchRecordLoopsAt(samplesToBeats(position.load(), bpmSnapshot.load(std::memory_order_relaxed)));
            panic.store(0);
        }
    }

    /// The state changes a consumed command performs (audio thread); stop()
    /// also runs when another transport takes the play head.
    void stop();
    void play();
    void record();

    /// The song this transport belongs to, or null.
    Application::Document* song() const noexcept;
    /// The play position in beats at the live tempo.
    double positionInBeats() const noexcept { return samplesToBeats(position.load(), bpm.load()); }

    /// beats = samples × bpm ÷ 60 ÷ defSampleRate.
    static double samplesToBeats(std::int64_t samples, double bpm) noexcept;
    /// round(beats × 60 × defSampleRate ÷ bpm), or nothing when that is no usable sample position.
    static std::optional<std::int64_t> beatsToSamples(double beats, double bpm) noexcept;

    std::atomic<TransportState> state { TransportState::Stopped };
    /// Tempo in quarter-note beats per minute, always within 60-230.
    std::atomic<double> bpm { 120.0 };
    /// Play position in samples at defSampleRate.
    std::atomic<std::int64_t> position { 0 };
    /// Incremented at every jump of the position.
    std::atomic<std::int32_t> positionChangeCount { 0 };
    /// Free-running beat count, advanced every block whatever the state.
    std::atomic<double> beatClock { 0.0 };
    /// The audio thread's copies of bpm and state, taken at the start of each block.
    std::atomic<double> bpmSnapshot { 120.0 };
    std::atomic<TransportState> stateSnapshot { TransportState::Stopped };
    /// This transport's processor in the main graph.
    std::uint32_t processorNodeId = 0;
    juce::AudioProcessor* processor = nullptr;
    /// Take counter: incremented when recording starts or the position jumps while recording.
    std::atomic<std::int32_t> nextTake { 0 };
    /// The cycle range, written by the arrangement view on the main thread.
    std::atomic<double> cycleStart { 0.0 };
    std::atomic<double> cycleEnd { DBL_MAX };
    std::atomic<bool> cycleEnabled { false };
    /// The one-shot jump: at beat jumpAt (DBL_MAX: none) the position goes to jumpTarget.
    std::atomic<double> jumpTarget { 0.0 };
    std::atomic<double> jumpAt { DBL_MAX };
    /// Panic request: 0 none, 1 requested.
    std::atomic<std::int32_t> panic { 0 };
    std::atomic<bool> visualMetronome { false };
    /// Fired on the main thread when a playing song reaches its end.
    boost::signals2::signal<void()> signal;

private:
    /// Steps shared by both constructors: processor node and currentness.
    void attachToEngine_();
    void acquirePlayHead_();
    void consume_(const TransportCommandSlot& command);
    void setTempo_(double tempo);
    /// Whether a block of `frames` frames from `from` at `tempo` wraps the song loop.
    bool wraps_(double tempo, std::int64_t from, int frames) const;

    TransportHost& host_;
    bool hasProcessorNode_ = false;
    Utility::MpscRing<TransportCommandSlot, ringSlots> commandRing_;
    /// Audio thread: the tempo held back from the last block (0 when none)
    /// and the blocks in a row it has been held for.
    double heldTempo_ = 0.0;
    int heldBlocks_ = 0;
};

} // namespace Audio
