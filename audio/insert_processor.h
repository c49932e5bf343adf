#pragma once
// The node an insert puts into its channel's chain: it hosts the plug-in,
// forwards nearly everything to it, and adds the slot's bypass, denormal
// protection and the clean-up of hanging notes when the slot is switched off.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Audio {

struct InsertSlotState;

class insert_processor final : public juce::AudioProcessor
{
public:
    insert_processor(std::shared_ptr<InsertSlotState> slot, std::unique_ptr<juce::AudioProcessor> plugin);
    ~insert_processor() override;

    juce::AudioProcessor& hosted() noexcept { return *plugin_; }

    const juce::String getName() const override { return plugin_->getName(); }
    /// Takes the plug-in's bus layout, then prepares it (prepare_plugin).
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override { release_plugin(); }
    /// Main thread, while the audio thread leaves the plug-in alone: the
    /// plug-in's formats want it activated before any audio, deactivated
    /// before it is activated again or destroyed, and each only once in
    /// turn (a VST2 plug-in told to suspend while suspended asserts).
    /// Preparing a prepared plug-in releases it first.
    void prepare_plugin(double sampleRate, int blockSize);
    /// Releases the plug-in if it is prepared; nothing otherwise.
    void release_plugin();
    bool plugin_prepared() const noexcept { return prepared_; }
    /// Audio thread: an enabled slot runs the plug-in; a disabled instrument
    /// slot is silent, a disabled effect slot transparent. The block after a
    /// switch-off ends the plug-in's notes; preparing and releasing it are the
    /// insert's business on the main thread.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool canAddBus(bool isInput) const override { return plugin_->canAddBus(isInput); }
    bool canRemoveBus(bool isInput) const override { return plugin_->canRemoveBus(isInput); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return plugin_->acceptsMidi(); }
    bool producesMidi() const override { return plugin_->producesMidi(); }
    juce::AudioProcessorEditor* createEditor() override { return plugin_->createEditor(); }
    bool hasEditor() const override { return plugin_->hasEditor(); }
    int getNumPrograms() override { return plugin_->getNumPrograms(); }
    int getCurrentProgram() override { return plugin_->getCurrentProgram(); }
    void setCurrentProgram(int index) override { plugin_->setCurrentProgram(index); }
    const juce::String getProgramName(int index) override { return plugin_->getProgramName(index); }
    void changeProgramName(int index, const juce::String& name) override { plugin_->changeProgramName(index, name); }
    void getStateInformation(juce::MemoryBlock& data) override { plugin_->getStateInformation(data); }
    void setStateInformation(const void* data, int size) override { plugin_->setStateInformation(data, size); }
    void setPlayHead(juce::AudioPlayHead* playHead) override { plugin_->setPlayHead(playHead); }
    bool silenceInProducesSilenceOut() const override { return true; }

private:
    /// The plug-in's current bus layout.
    juce::AudioProcessor::BusesLayout pluginLayout_() const;

    std::shared_ptr<InsertSlotState> slot_;
    std::unique_ptr<juce::AudioProcessor> plugin_;
    bool wasEnabled_ = true;
    bool prepared_ = false;
};

} // namespace Audio
