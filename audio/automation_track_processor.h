#pragma once
// The track processor of command and control tracks. After the graph has
// run, once per block, it drives the destinations of the automation region
// under the play head: transport parameters, the parameters and programs of
// track processors, channel strips and plug-ins. Control tracks play curves
// and map learned MIDI controllers onto ranges; command tracks fire fixed
// values, toggles, program changes and transport jumps, optionally on the
// beat grid. Learned trigger messages form a filter saved as its state.
#include "audio/track_processor.h"
#include "model/automation_destination.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace Score { class Region; namespace Automation { class Region; } }

namespace Audio {

class Terminal;

class AutomationTrackProcessor final : public TrackProcessor
{
public:
    /// One learned trigger: a MIDI input (or its name while the input does not exist) and a message.
    struct FilterEntry
    {
        std::variant<Terminal*, std::string> terminal;
        Midi::Message message;
    };

    /// Beat of a command trigger for a `triggerTime` setting.
    enum TriggerTime : std::int32_t { now = 0, bar = 1, halfBar = 2, beat = 3, halfBeat = 4, regionEnd = 5 };
    /// A command value that toggles its parameter between 0 and 1.
    static constexpr float toggle = -42.0f;

    AutomationTrackProcessor(Transport& transport, Track& track);

    const juce::String getName() const override { return "AutomationTrackProcessor"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    void getStateInformation(juce::MemoryBlock& block) override;
    /// Appends the saved filter entries; anything malformed changes nothing.
    void setStateInformation(const void* data, int size) override;

    /// Audio thread, in the device callback's second pass only.
    void processBlock_(double beginBeat, double endBeat, double outputLatencyBeats, juce::AudioBuffer<float>& audio,
                       juce::MidiBuffer& midi) override;
    std::unique_ptr<TrackProcessor> clone(Transport& transport, Track& track) const override;
    void panic(Score::Loop&) override {}

    /// Main thread, around a change of devices: the filter's terminals become
    /// names, and afterwards names become the new terminals of those names.
    void apply_audio_changes_begin();
    void apply_audio_changes_end();
    /// Main thread: learns a trigger.
    void learn(FilterEntry entry);
    /// Main thread: learns a trigger unless `same` says an entry's message
    /// already stands for it, in one step under the filter's lock. True when appended.
    bool learn_unless_known(FilterEntry entry,
                            const std::function<bool(const Midi::Message& known, const Midi::Message& learned)>& same);
    /// Main thread: forgets trigger `index` (later ones move down); nothing past the end.
    void forget(std::size_t index);
    std::vector<FilterEntry> filter() const;

private:
    struct Pending
    {
        std::shared_ptr<Score::Region> region;
        double beat;
        Score::Automation::Destination destination;
    };
    struct Captured
    {
        Terminal* terminal;
        Midi::Message message;
    };

    bool commandTrack_() const;
    bool isTransport_(const Score::Automation::Destination& d, int arg) const;
    double beatsPerBar_() const;
    void triggerDestinations_(Score::Automation::Region& region, float value);
    void fireCommand_(const Score::Automation::Destination& d);
    void saveForRevert_(Score::Automation::Region& region);
    void capture_(Score::Automation::Region& region, const std::shared_ptr<Score::Region>& shared, double b);
    /// Fires every trigger due before `x`, the end of the next block; true when one scheduled a jump.
    bool runPending_(double x);
    void revert_(const Score::Automation::Region& region);
    void scheduleJump_(float bar, double at);

    std::vector<FilterEntry> filter_;
    mutable std::mutex filterMutex_;
    TransportState lastRegionState_ = TransportState::Stopped;
    std::atomic<const Score::Region*> lastRegion_ { nullptr };
    std::vector<Captured> captured_;
    std::vector<Score::Automation::Destination> revertList_;
    std::vector<Pending> pending_;
    std::int32_t lastPositionChangeCount_ = 0;
    /// The region whose values were put back in this pass through it.
    const Score::Region* reverted_ = nullptr;
};

/// Sets a processor's parameter `arg` (normalised) from the audio thread; nothing for an index it lacks.
void set_parameter(juce::AudioProcessor& processor, int arg, float value);
/// A processor's parameter `arg`, or 0 for an index it lacks.
float get_parameter(const juce::AudioProcessor& processor, int arg);

} // namespace Audio
