#include "audio/midi_ports.h"

namespace Audio {

namespace {

class SystemOutput final : public MidiOutputPort
{
public:
    explicit SystemOutput(std::unique_ptr<juce::MidiOutput> output) : output_(std::move(output)) {}
    void sendMessageNow(const juce::MidiMessage& message) override { output_->sendMessageNow(message); }
    void clearAllPendingMessages() override { output_->clearAllPendingMessages(); }

private:
    std::unique_ptr<juce::MidiOutput> output_;
};

class SystemPorts final : public MidiPorts
{
public:
    juce::Array<juce::MidiDeviceInfo> inputs() override { return juce::MidiInput::getAvailableDevices(); }
    juce::Array<juce::MidiDeviceInfo> outputs() override { return juce::MidiOutput::getAvailableDevices(); }
    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& identifier) override
    {
        auto output = juce::MidiOutput::openDevice(identifier);
        return output != nullptr ? std::make_unique<SystemOutput>(std::move(output)) : nullptr;
    }
    void enableInput(juce::AudioDeviceManager& devices, const juce::String& identifier, bool enabled,
                     juce::MidiInputCallback* collector) override
    {
        devices.setMidiInputDeviceEnabled(identifier, enabled);
        if (enabled)
            devices.addMidiInputDeviceCallback(identifier, collector);
        else
            devices.removeMidiInputDeviceCallback(identifier, collector);
    }
    void setInputEnabled(juce::AudioDeviceManager& devices, const juce::String& identifier, bool enabled) override
    {
        devices.setMidiInputDeviceEnabled(identifier, enabled);
    }
};

MidiPorts* replacement = nullptr;

} // namespace

bool MidiPorts::isInputEnabled(juce::AudioDeviceManager& devices, const juce::String& identifier)
{
    return devices.isMidiInputDeviceEnabled(identifier);
}

MidiPorts& MidiPorts::current()
{
    static SystemPorts system;
    return replacement != nullptr ? *replacement : system;
}

void MidiPorts::replace(MidiPorts* ports)
{
    replacement = ports;
}

} // namespace Audio
