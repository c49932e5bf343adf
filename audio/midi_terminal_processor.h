#pragma once
// The main-graph node of a hardware MIDI terminal of the patch bay: an input
// port's node moves the messages that arrived since the last block into the
// block and records them in the terminal's events and its port's lists; an
// output port's node sends what reaches it to the device; the node of "All
// MIDI Inputs" gathers the events of every input port of the block.
//
// The node refers to its terminal directly: hardware terminals are destroyed
// only inside the patch bay's device-change transaction, while the main graph
// is suspended, and the graph adopts its new render sequence before it runs
// again, so no block runs this node once its terminal is gone.
#include <juce_audio_processors/juce_audio_processors.h>

namespace Audio {
class Sequencer;
class Terminal;
} // namespace Audio

namespace Midi {

class TerminalProcessor final : public juce::AudioPluginInstance
{
public:
    /// Main thread (the device-change transaction).
    TerminalProcessor(Audio::Sequencer& sequencer, Audio::Terminal& terminal);

    const juce::String getName() const override;
    /// Resets an input port's collector to the rate.
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override {}
    /// Audio thread; the audio buffer is never touched.
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
    bool silenceInProducesSilenceOut() const override { return true; }
    /// The terminal's name, format "QVP", category "MIDI Effect", an instrument without audio channels.
    void fillInPluginDescription(juce::PluginDescription& description) const override;

private:
    void receive_(juce::MidiBuffer& midi, int samples);
    void send_(const juce::MidiBuffer& midi);
    void gatherAllInputs_();

    Audio::Sequencer& sequencer_;
    Audio::Terminal& terminal_;
    /// Whether this is the merged input, decided once from the packed name.
    bool mergesAllInputs_ = false;
};

/// The packed name of the merged MIDI input.
bool is_all_midi_inputs(const Audio::Terminal& terminal) noexcept;

} // namespace Midi
