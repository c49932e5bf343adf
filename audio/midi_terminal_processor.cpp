#include "audio/midi_terminal_processor.h"

#include "audio/connectable.h"
#include "audio/sequencer.h"
#include "audio/terminal.h"

#include <cstring>

namespace Midi {

namespace {

constexpr const char* allMidiInputs = "All MIDI Inputs";
/// The merged input is told by the first 7 and the last 8 bytes of its packed name.
constexpr std::size_t headBytes = 7;
constexpr std::size_t tailBytes = 8;

} // namespace

bool is_all_midi_inputs(const Audio::Terminal& terminal) noexcept
{
    if (!terminal.inlineName.present)
        return false;
    static const auto packed = hardware_input_t::pack(allMidiInputs);
    const auto& name = terminal.inlineName.name;
    constexpr std::size_t size = hardware_input_t::capacity;
    return std::memcmp(name.data(), packed.name.data(), headBytes) == 0
           && std::memcmp(name.data() + size - tailBytes, packed.name.data() + size - tailBytes, tailBytes) == 0;
}

TerminalProcessor::TerminalProcessor(Audio::Sequencer& sequencer, Audio::Terminal& terminal)
    : juce::AudioPluginInstance(BusesProperties()), sequencer_(sequencer), terminal_(terminal)
{
}

const juce::String TerminalProcessor::getName() const
{
    return juce::String::fromUTF8(terminal_.name().c_str());
}

void TerminalProcessor::prepareToPlay(double sampleRate, int)
{
    if (terminal_.hwIoIx >= 0 && terminal_.isInput && terminal_.midiPort != nullptr)
        terminal_.midiPort->collector.reset(sampleRate);
    // The name is set by the time the graph prepares the node.
    mergesAllInputs_ = terminal_.hwIoIx < 0 && is_all_midi_inputs(terminal_);
}

// audio thread
void TerminalProcessor::processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (terminal_.hwIoIx >= 0 && terminal_.midiPort != nullptr)
    {
        if (terminal_.isInput)
            receive_(midi, audio.getNumSamples());
        else
            send_(midi);
    }
    else if (mergesAllInputs_)
        gatherAllInputs_();
}

// audio thread
void TerminalProcessor::receive_(juce::MidiBuffer& midi, int samples)
{
    auto& port = *terminal_.midiPort;
    midi.clear();
    port.collector.removeNextBlockOfMessages(midi, samples);
    port.received.clear();
    terminal_.events.clear();
    const std::int64_t tag = sequencer_.sampleCount;
    for (const auto metadata : midi)
    {
        // System exclusive would allocate here; it flows on through the graph
        // but is not recorded.
        if (metadata.numBytes < 1 || metadata.numBytes > 3 || metadata.data[0] == 0xF0)
            continue;
        const auto message = Message::from_bytes(metadata.data, static_cast<std::size_t>(metadata.numBytes));
        if (port.received.size() < port.received.capacity())
            port.received.push_back({ tag, message });
        const std::uint64_t count = port.historyCount.load(std::memory_order_relaxed);
        port.history[count % Audio::MidiPort::historySize] = { tag, message };
        port.historyCount.store(count + 1, std::memory_order_release);
        ++sequencer_.eventCounter;
        if (terminal_.events.size() < terminal_.events.capacity())
            terminal_.events.push_back({ terminal_.inlineName, sequencer_.eventCounter, message });
    }
}

// audio thread
void TerminalProcessor::send_(const juce::MidiBuffer& midi)
{
    auto& output = *terminal_.midiPort->output;
    for (const auto metadata : midi)
        output.sendMessageNow(metadata.getMessage());
}

// audio thread
void TerminalProcessor::gatherAllInputs_()
{
    terminal_.events.clear();
    const Audio::Connectable* owner = terminal_.owner();
    if (owner == nullptr)
        return;
    for (const auto& port : owner->midiInputs)
        if (port.get() != &terminal_)
            for (const auto& event : port->events)
                if (terminal_.events.size() < terminal_.events.capacity())
                    terminal_.events.push_back(event);
}

void TerminalProcessor::fillInPluginDescription(juce::PluginDescription& description) const
{
    const juce::String name = getName();
    description.name = name;
    description.descriptiveName = name;
    description.pluginFormatName = "QVP";
    description.category = "MIDI Effect";
    description.manufacturerName = "Brevant";
    description.version = "1.0";
    description.uniqueId = name.hashCode();
    description.isInstrument = true;
    description.numInputChannels = 0;
    description.numOutputChannels = 0;
}

} // namespace Midi
