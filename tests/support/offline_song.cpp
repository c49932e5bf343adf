#include "tests/support/offline_song.h"

#include <stdexcept>

namespace vyr::test {

offline_device::offline_device(double rate, int block, int inputs, int outputs)
    : juce::AudioIODevice("offline", "offline"), rate_(rate), block_(block), inputs_(inputs), outputs_(outputs)
{
}

juce::StringArray offline_device::getOutputChannelNames()
{
    juce::StringArray names;
    for (int c = 0; c < outputs_; ++c)
        names.add("out " + juce::String(c + 1));
    return names;
}

juce::StringArray offline_device::getInputChannelNames()
{
    juce::StringArray names;
    for (int c = 0; c < inputs_; ++c)
        names.add("in " + juce::String(c + 1));
    return names;
}

juce::BigInteger offline_device::getActiveOutputChannels() const
{
    juce::BigInteger channels;
    channels.setRange(0, outputs_, true);
    return channels;
}

juce::BigInteger offline_device::getActiveInputChannels() const
{
    juce::BigInteger channels;
    channels.setRange(0, inputs_, true);
    return channels;
}

offline_engine_root::offline_engine_root(double rate, int block, int inputs, int outputs)
    : device(rate, block, inputs, outputs), context(Audio::Context::NoDevice {}), patchbay(context),
      input(std::max(inputs, 1), block), output(std::max(outputs, 1), block)
{
    input.clear();
    output.clear();
    context.sequencer.audioDeviceAboutToStart(&device);
    patchbay.reset();
}

offline_engine_root::~offline_engine_root()
{
    context.sequencer.setProcessor(nullptr);
}

const juce::AudioBuffer<float>& offline_engine_root::block(int samples)
{
    if (input.getNumSamples() < samples)
        input.setSize(input.getNumChannels(), samples, true, true);
    output.setSize(output.getNumChannels(), samples, false, false, true);
    const int inputs = device.getActiveInputChannels().countNumberOfSetBits();
    const int outputs = device.getActiveOutputChannels().countNumberOfSetBits();
    // Kept between blocks, so that the driver itself allocates nothing per block.
    inputPointers_.resize(static_cast<std::size_t>(inputs));
    outputPointers_.resize(static_cast<std::size_t>(outputs));
    for (int c = 0; c < inputs; ++c)
        inputPointers_[static_cast<std::size_t>(c)] = input.getReadPointer(c);
    for (int c = 0; c < outputs; ++c)
        outputPointers_[static_cast<std::size_t>(c)] = output.getWritePointer(c);
    context.sequencer.audioDeviceIOCallbackWithContext(inputPointers_.data(), inputs, outputPointers_.data(), outputs,
                                                       samples, {});
    return output;
}

void offline_engine_root::blocks(int count)
{
    for (int i = 0; i < count; ++i)
        block(device.getCurrentBufferSizeSamples());
}

Audio::Terminal& offline_engine_root::hardwareInput()
{
    for (auto& terminal : patchbay.audioInputs)
        if (terminal->hwIoIx == 0 && terminal->pins.size() == 2)
            return *terminal;
    auto terminal = std::make_unique<Audio::Terminal>(Application::Object::genIdFromName("In (Stereo) 1/2"),
                                                      "In (Stereo) 1/2", patchbay.audioInputs, 0, Audio::Terminal::audio,
                                                      true, std::vector<int> { 0, 1 }, 0, context);
    terminal->nodeId = patchbay.audioInputNode;
    terminal->inlineName = Midi::hardware_input_t::pack(terminal->name());
    return patchbay.audioInputs.adopt(std::move(terminal));
}

offline_song::offline_song(double rate, int block, int inputs, int outputs)
    : offline_engine_root(rate, block, inputs, outputs),
      song(std::make_unique<Application::Document>(Application::Object::genRandomId(), "song", nullptr, context,
                                                   patchbay))
{
    Audio::Transport::defSampleRate.store(rate);
    song->attached.store(true);
}

offline_song::~offline_song()
{
    song.reset();
}

void offline_song::post(Audio::TransportCommand kind)
{
    if (!transport().postCommand(kind))
        throw std::runtime_error("the transport's command ring is full");
}

} // namespace vyr::test
