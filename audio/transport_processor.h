#pragma once
// The song transport's node in the main graph: it makes the transport look
// like a plug-in with seven automatable parameters (Tempo, Panic, Position,
// Play, Record, Time Signature, Visual Metronome), so that command tracks
// drive the transport as they drive plug-in parameters. While the visual
// metronome is on, its block raises the stage's flash on every beat.
#include "audio/builtin_processor.h"

#include <array>
#include <atomic>
#include <memory>

namespace Audio {

class Transport;
class TransportSurface;

class TransportProcessor final : public BuiltinProcessor
{
public:
    enum Parameter : int {
        tempo = 0,
        panicParameter = 1,
        positionParameter = 2,
        playParameter = 3,
        recordParameter = 4,
        timeSignature = 5,
        visualMetronomeParameter = 6,
    };

    /// What a parameter shows on the song's view after a change.
    enum class SurfaceChange : int { play, record, visualMetronome, timeSignature, caret };
    static constexpr int surfaceChanges = 5;

    /// Where the parameters' changes are shown on the main thread, with what the
    /// audio thread changed and has not been shown yet.
    struct SurfaceLink
    {
        TransportSurface* surface = nullptr;
        std::array<std::atomic<double>, surfaceChanges> latest {};
        std::array<std::atomic<bool>, surfaceChanges> posted {};
    };

    static constexpr Description description { "Transport", "Transport", 0, 0 };

    explicit TransportProcessor(Transport& transport);

    /// The transport, or null once it has gone.
    Transport* transport() const noexcept { return transport_.load(); }
    /// Main thread, before the node leaves the graph: the processor no longer reaches the transport.
    void detach() noexcept { transport_.store(nullptr); }

    /// Main thread: the view that shows this transport's changes (null: none).
    void attach_surface(TransportSurface* surface) noexcept { surfaceLink_->surface = surface; }
    /// Any thread: shows `value` (a switch as 0 or 1, a time signature as
    /// numerator × 256 + denominator, the caret in beats) on the attached
    /// surface, later on the main thread, and only if one is still attached
    /// then. Changes from the audio thread (command tracks, possibly every
    /// block) share one task per kind in flight, which shows the latest value.
    void show_on_surface(SurfaceChange change, double value) const;

    const juce::String getName() const override { return "TransportProcessor"; }
    /// Audio thread: flashes on the beat while the visual metronome is on and
    /// the transport plays; clears the block.
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    /// The built-ins' description, as no instrument.
    void fillInPluginDescription(juce::PluginDescription& description) const override;

private:
    std::atomic<Transport*> transport_;
    std::shared_ptr<SurfaceLink> surfaceLink_ = std::make_shared<SurfaceLink>();
};

} // namespace Audio
