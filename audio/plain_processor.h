#pragma once
// What the program's own processors answer alike: no tail, no editor, no
// programs, no state of their own, channels named "1", "2", ... in stereo
// pairs, and silence in giving silence out. A processor derives from
// PlainProcessor<juce::AudioProcessor> (or <juce::AudioPluginInstance>) and
// adds only what it does.
#include <juce_audio_processors/juce_audio_processors.h>

namespace Audio {

template <class Base>
class PlainProcessor : public Base
{
public:
    using Base::Base;

    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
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
};

} // namespace Audio
