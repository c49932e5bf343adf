#include "tests/support/device_doubles.h"

#include <algorithm>

namespace vyr::test {

fake_audio_device* fake_audio_device::current = nullptr;

fake_audio_device::fake_audio_device(const fake_device_spec& spec)
    : juce::AudioIODevice(spec.name, fake_audio_device_type::typeName), spec_(spec)
{
    current = this;
}

fake_audio_device::~fake_audio_device()
{
    if (current == this)
        current = nullptr;
}

juce::StringArray fake_audio_device::getOutputChannelNames()
{
    juce::StringArray names;
    for (int c = 0; c < spec_.outputs; ++c)
        names.add("Output " + juce::String(c + 1));
    return names;
}

juce::StringArray fake_audio_device::getInputChannelNames()
{
    juce::StringArray names;
    for (int c = 0; c < spec_.inputs; ++c)
        names.add("Input " + juce::String(c + 1));
    return names;
}

juce::String fake_audio_device::open(const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate,
                                     int block)
{
    if (spec_.openError.isNotEmpty())
        return spec_.openError;
    if (spec_.refusedRates.contains(rate) || spec_.refusedBufferSizes.contains(block))
        return "The device refuses that setting";
    activeInputs_ = inputs;
    activeInputs_.setRange(spec_.inputs, std::max(activeInputs_.getHighestBit() + 1 - spec_.inputs, 0), false);
    activeOutputs_ = outputs;
    activeOutputs_.setRange(spec_.outputs, std::max(activeOutputs_.getHighestBit() + 1 - spec_.outputs, 0), false);
    rate_ = spec_.rates.contains(rate) ? rate : spec_.rates.getFirst();
    block_ = spec_.bufferSizes.contains(block) ? block : getDefaultBufferSize();
    open_ = true;
    return {};
}

void fake_audio_device::close()
{
    stop();
    open_ = false;
}

void fake_audio_device::start(juce::AudioIODeviceCallback* callback)
{
    if (callback == nullptr || callback_ == callback)
        return;
    callback->audioDeviceAboutToStart(this);
    callback_ = callback;
}

void fake_audio_device::stop()
{
    if (auto* callback = std::exchange(callback_, nullptr))
        callback->audioDeviceStopped();
}

const juce::AudioBuffer<float>& fake_audio_device::runBlock(const juce::AudioBuffer<float>* input)
{
    const int ins = activeInputs_.countNumberOfSetBits();
    const int outs = activeOutputs_.countNumberOfSetBits();
    inputs_.setSize(std::max(ins, 1), block_);
    inputs_.clear();
    for (int c = 0; input != nullptr && c < std::min(ins, input->getNumChannels()); ++c)
        inputs_.copyFrom(c, 0, *input, c, 0, std::min(block_, input->getNumSamples()));
    outputs_.setSize(std::max(outs, 1), block_);
    outputs_.clear();
    if (callback_ != nullptr)
        callback_->audioDeviceIOCallbackWithContext(inputs_.getArrayOfReadPointers(), ins,
                                                    outputs_.getArrayOfWritePointers(), outs, block_, {});
    return outputs_;
}

fake_audio_device_type::fake_audio_device_type(std::vector<fake_device_spec> devices)
    : juce::AudioIODeviceType(typeName), devices_(std::move(devices))
{
}

juce::StringArray fake_audio_device_type::getDeviceNames(bool) const
{
    juce::StringArray names;
    for (const auto& device : devices_)
        names.add(device.name);
    return names;
}

int fake_audio_device_type::getIndexOfDevice(juce::AudioIODevice* device, bool) const
{
    for (std::size_t i = 0; device != nullptr && i < devices_.size(); ++i)
        if (devices_[i].name == device->getName())
            return static_cast<int>(i);
    return -1;
}

void fake_audio_device_type::fail_every_device(const juce::String& error)
{
    for (auto& device : devices_)
        device.openError = error;
}

juce::AudioIODevice* fake_audio_device_type::createDevice(const juce::String& outputName, const juce::String& inputName)
{
    const juce::String name = outputName.isNotEmpty() ? outputName : inputName;
    for (const auto& device : devices_)
        if (device.name == name)
            return new fake_audio_device(device);
    return nullptr;
}

juce::String open_fake_device(juce::AudioDeviceManager& devices, const juce::String& name, double rate, int block)
{
    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = setup.inputDeviceName = name;
    setup.sampleRate = rate;
    setup.bufferSize = block;
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange(0, 256, true);
    setup.outputChannels.setRange(0, 256, true);
    return devices.setAudioDeviceSetup(setup, true);
}

fake_midi_ports::fake_midi_ports()
{
    Audio::MidiPorts::replace(this);
}

fake_midi_ports::~fake_midi_ports()
{
    Audio::MidiPorts::replace(nullptr);
}

std::unique_ptr<Audio::MidiOutputPort> fake_midi_ports::openOutput(const juce::String& identifier)
{
    const int opened = opens_[identifier]++;
    if (std::find(brokenOutputs.begin(), brokenOutputs.end(), identifier) != brokenOutputs.end())
        return nullptr;
    if (opened > 0 && std::find(flakyOutputs.begin(), flakyOutputs.end(), identifier) != flakyOutputs.end())
        return nullptr;
    return std::make_unique<sent_output>(sent[identifier]);
}

void fake_midi_ports::enableInput(juce::AudioDeviceManager&, const juce::String& identifier, bool on,
                                  juce::MidiInputCallback* collector)
{
    enabled[identifier] = on;
    if (on)
        collectors[identifier] = collector;
    else
        collectors.erase(identifier);
    if (onEnableInput)
        onEnableInput(identifier, on);
}

void fake_midi_ports::setInputEnabled(juce::AudioDeviceManager&, const juce::String& identifier, bool on)
{
    enabled[identifier] = on;
}

bool fake_midi_ports::isInputEnabled(juce::AudioDeviceManager&, const juce::String& identifier)
{
    const auto it = enabled.find(identifier);
    return it != enabled.end() && it->second;
}

void fake_midi_ports::deliver(const juce::String& identifier, const juce::MidiMessage& message)
{
    if (!enabled[identifier])
        return;
    const auto found = collectors.find(identifier);
    if (found != collectors.end())
        found->second->handleIncomingMidiMessage(nullptr,
                                                 juce::MidiMessage(message, juce::Time::getMillisecondCounterHiRes() * 0.001));
}

} // namespace vyr::test
