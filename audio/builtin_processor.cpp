#include "audio/builtin_processor.h"

namespace Audio {

namespace {

/// A parameter that exists only to be counted.
class InertParameter final : public juce::AudioPluginInstance::HostedParameter
{
public:
    explicit InertParameter(int index) : id_(index) {}

    juce::String getParameterID() const override { return id_; }
    float getValue() const override { return 0.0f; }
    void setValue(float) override {}
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName(int) const override { return {}; }
    juce::String getLabel() const override { return {}; }
    juce::String getText(float, int) const override { return {}; }
    float getValueForText(const juce::String&) const override { return 0.0f; }

private:
    juce::String id_;
};

} // namespace

juce::AudioProcessor::BusesProperties BuiltinProcessor::busesFor_(const Description& description)
{
    BusesProperties buses;
    if (description.inputChannels > 0)
        buses = buses.withInput("Input", juce::AudioChannelSet::canonicalChannelSet(description.inputChannels), true);
    if (description.outputChannels > 0)
        buses = buses.withOutput("Output", juce::AudioChannelSet::canonicalChannelSet(description.outputChannels), true);
    return buses;
}

BuiltinProcessor::BuiltinProcessor(const Description& description, int parameters)
    : PlainProcessor(busesFor_(description)), description_(description)
{
    for (int i = 0; i < parameters; ++i)
        addHostedParameter(std::make_unique<InertParameter>(i));
}

int BuiltinProcessor::uidOf(const juce::String& name) noexcept
{
    return name.hashCode();
}

void BuiltinProcessor::fillInPluginDescription(juce::PluginDescription& description) const
{
    description.name = description_.name;
    description.descriptiveName = description_.name;
    description.uniqueId = uidOf(description_.name);
    description.deprecatedUid = description.uniqueId;
    description.category = description_.category;
    description.pluginFormatName = formatName;
    description.manufacturerName = manufacturer;
    description.version = version;
    description.isInstrument = true;
    description.numInputChannels = description_.inputChannels;
    description.numOutputChannels = description_.outputChannels;
}

} // namespace Audio
