#include "audio/insert_processor.h"

#include "audio/denormal_offset.h"
#include "audio/insert.h"

namespace Audio {

insert_processor::insert_processor(std::shared_ptr<InsertSlotState> slot, std::unique_ptr<juce::AudioProcessor> plugin)
    : slot_(std::move(slot)), plugin_(std::move(plugin))
{
    setBusesLayout(pluginLayout_());
}

insert_processor::~insert_processor()
{
    // A plug-in is deactivated before it is destroyed.
    release_plugin();
}

juce::AudioProcessor::BusesLayout insert_processor::pluginLayout_() const
{
    BusesLayout layout;
    for (int i = 0; i < plugin_->getBusCount(true); ++i)
        layout.inputBuses.add(plugin_->getChannelLayoutOfBus(true, i));
    for (int i = 0; i < plugin_->getBusCount(false); ++i)
        layout.outputBuses.add(plugin_->getChannelLayoutOfBus(false, i));
    return layout;
}

void insert_processor::prepareToPlay(double sampleRate, int blockSize)
{
    setBusesLayout(pluginLayout_());
    prepare_plugin(sampleRate, blockSize);
}

void insert_processor::prepare_plugin(double sampleRate, int blockSize)
{
    release_plugin();
    plugin_->setRateAndBufferSizeDetails(sampleRate, blockSize);
    plugin_->prepareToPlay(sampleRate, blockSize);
    prepared_ = true;
}

void insert_processor::release_plugin()
{
    if (!prepared_)
        return;
    prepared_ = false;
    plugin_->releaseResources();
}

// audio thread
void insert_processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const bool enabled = slot_->enabled.load();
    if (enabled)
    {
        // Flush-to-zero and denormals-are-zero; the audio thread keeps them on.
        juce::FloatVectorOperations::disableDenormalisedNumberSupport(true);
        if (buffer.getNumChannels() > 0)
        {
            addDenormalOffset(buffer, buffer.getNumSamples());
            buffer.setNotClear();
        }
        plugin_->processBlock(buffer, midi);
    }
    else
    {
        if (wasEnabled_)
        {
            const auto* firstOutput = plugin_->getBus(false, 0);
            if (plugin_->acceptsMidi() && firstOutput != nullptr && firstOutput->getNumberOfChannels() > 0)
            {
                // Hanging notes end before the plug-in goes quiet.
                for (int channel = 1; channel <= 16; ++channel)
                    for (const int controller : { 123, 120, 121 })
                        midi.addEvent(juce::MidiMessage::controllerEvent(channel, controller, 0), 0);
                plugin_->processBlock(buffer, midi);
            }
            slot_->idleAfterSwitchOff.store(true);
        }
        if (slot_->isInstrument)
        {
            if (!buffer.hasBeenCleared())
                buffer.clear();
            midi.clear();
        }
    }
    wasEnabled_ = enabled;
}

} // namespace Audio
