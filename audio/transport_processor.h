#pragma once
// The song transport's node in the main graph: it makes the transport look
// like a plug-in with seven automatable parameters (Tempo, Panic, Position,
// Play, Record, Time Signature, Visual Metronome), so that command tracks
// drive the transport as they drive plug-in parameters. While the visual
// metronome is on, its block raises the stage's flash on every beat.
#include "audio/builtin_processor.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Audio {

class Transport;
class TransportSurface;

class TransportProcessor final : public juce::AudioPluginInstance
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

    /// Where the parameters' changes are shown on the main thread.
    struct SurfaceLink
    {
        TransportSurface* surface = nullptr;
    };

    explicit TransportProcessor(Transport& transport);

    /// The transport, or null once it has gone.
    Transport* transport() const noexcept { return transport_.load(); }
    /// Main thread, before the node leaves the graph: the processor no longer reaches the transport.
    void detach() noexcept { transport_.store(nullptr); }

    /// Main thread: the view that shows this transport's changes (null: none).
    void attach_surface(TransportSurface* surface) noexcept { surfaceLink_->surface = surface; }
    /// Main thread (the setters' tasks run there): calls `f` with the attached
    /// surface, later, and only if one is still attached then.
    void show_on_surface(std::function<void(TransportSurface&)> f) const;

    const juce::String getName() const override { return "TransportProcessor"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    /// Audio thread: flashes on the beat while the visual metronome is on and
    /// the transport plays; clears the block.
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
    const juce::String getInputChannelName(int channelIndex) const override { return juce::String(channelIndex + 1); }
    const juce::String getOutputChannelName(int channelIndex) const override { return juce::String(channelIndex + 1); }
    bool isInputChannelStereoPair(int) const override { return true; }
    bool isOutputChannelStereoPair(int) const override { return true; }
    bool silenceInProducesSilenceOut() const override { return true; }
    void fillInPluginDescription(juce::PluginDescription& description) const override;

private:
    std::atomic<Transport*> transport_;
    std::shared_ptr<SurfaceLink> surfaceLink_ = std::make_shared<SurfaceLink>();
};

} // namespace Audio
