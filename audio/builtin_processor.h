#pragma once
// What the program's own processors have in common: they describe themselves
// as plug-ins of the "QVP" format made by "Brevant", have no editor, no
// programs and no saved state, and answer the channel queries the same way.
#include <juce_audio_processors/juce_audio_processors.h>

namespace Audio {

class BuiltinProcessor : public juce::AudioPluginInstance
{
public:
    /// The fields of a built-in's plug-in description that differ between built-ins.
    struct Description
    {
        const char* name;
        const char* category;
        int inputChannels;
        int outputChannels;
    };

    static constexpr const char* formatName = "QVP";
    static constexpr const char* manufacturer = "Brevant";
    static constexpr const char* version = "1.0";

    /// The 32-bit hash of a name over its code points (h = 31 h + c), the built-ins' unique id.
    static int uidOf(const juce::String& name) noexcept;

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

    const juce::String getInputChannelName(int channelIndex) const override;
    const juce::String getOutputChannelName(int channelIndex) const override;
    bool isInputChannelStereoPair(int) const override { return true; }
    bool isOutputChannelStereoPair(int) const override { return true; }
    bool silenceInProducesSilenceOut() const override { return true; }

    /// Fills in the built-in's own fields and leaves the file, times and
    /// shared-container flag as the caller passed them.
    void fillInPluginDescription(juce::PluginDescription& description) const override;

protected:
    /// `parameters` inert parameters are offered (value 0, no name, changes ignored),
    /// so that hosts that address parameters by index see the built-in's count.
    BuiltinProcessor(const Description& description, int parameters);

private:
    static BusesProperties busesFor_(const Description& description);

    Description description_;
};

} // namespace Audio
