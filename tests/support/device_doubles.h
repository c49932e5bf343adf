#pragma once
// Doubles of the devices the engine reaches through the audio library: an
// audio device type offering several devices, each with its channels, rates
// and buffer sizes (a device may refuse to open), whose blocks the test runs;
// and MIDI ports that record what is sent and let the test deliver messages
// where a MIDI device would.
#include "audio/midi_ports.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vyr::test {

struct fake_device_spec
{
    juce::String name;
    int inputs = 2;
    int outputs = 2;
    juce::Array<double> rates { 44100.0, 48000.0 };
    juce::Array<int> bufferSizes { 64, 256, 512 };
    /// Opening fails with this text when not empty.
    juce::String openError;
    /// Rates and buffer sizes it offers but refuses to open with.
    juce::Array<double> refusedRates {};
    juce::Array<int> refusedBufferSizes {};
};

class fake_audio_device final : public juce::AudioIODevice
{
public:
    explicit fake_audio_device(const fake_device_spec& spec);
    ~fake_audio_device() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override { return spec_.rates; }
    juce::Array<int> getAvailableBufferSizes() override { return spec_.bufferSizes; }
    int getDefaultBufferSize() override { return spec_.bufferSizes.getLast(); }
    juce::String open(const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int block) override;
    void close() override;
    bool isOpen() override { return open_; }
    void start(juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback_ != nullptr; }
    juce::String getLastError() override { return spec_.openError; }
    int getCurrentBufferSizeSamples() override { return block_; }
    double getCurrentSampleRate() override { return rate_; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs_; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs_; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /// Runs one block through the device's callback, as the device's thread
    /// would; `input` feeds the active inputs (silence where it has none) and
    /// the outputs land in the returned buffer.
    const juce::AudioBuffer<float>& runBlock(const juce::AudioBuffer<float>* input = nullptr);

    /// The device the test's type opened last, or null.
    static fake_audio_device* current;

private:
    fake_device_spec spec_;
    bool open_ = false;
    double rate_ = 0.0;
    int block_ = 0;
    juce::BigInteger activeInputs_;
    juce::BigInteger activeOutputs_;
    juce::AudioIODeviceCallback* callback_ = nullptr;
    juce::AudioBuffer<float> inputs_;
    juce::AudioBuffer<float> outputs_;
};

class fake_audio_device_type final : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Fake";

    explicit fake_audio_device_type(std::vector<fake_device_spec> devices);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool wantInputNames) const override;
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& outputName, const juce::String& inputName) override;

    /// Every device opened from now on fails with `error`, as unplugged ones do.
    void fail_every_device(const juce::String& error);

private:
    std::vector<fake_device_spec> devices_;
};

/// Opens `name` on a device manager whose only type is the fake one.
/// Returns the device manager's error text (empty on success).
juce::String open_fake_device(juce::AudioDeviceManager& devices, const juce::String& name, double rate = 48000.0,
                              int block = 256);

/// MIDI ports of the test's making, installed for the scope of the object.
class fake_midi_ports final : public Audio::MidiPorts
{
public:
    struct sent_output final : Audio::MidiOutputPort
    {
        explicit sent_output(std::vector<juce::MidiMessage>& log) : log(log) {}
        void sendMessageNow(const juce::MidiMessage& message) override { log.push_back(message); }
        void clearAllPendingMessages() override {}
        std::vector<juce::MidiMessage>& log;
    };

    fake_midi_ports();
    ~fake_midi_ports() override;

    juce::Array<juce::MidiDeviceInfo> inputs() override { return inputPorts; }
    juce::Array<juce::MidiDeviceInfo> outputs() override { return outputPorts; }
    std::unique_ptr<Audio::MidiOutputPort> openOutput(const juce::String& identifier) override;
    void enableInput(juce::AudioDeviceManager&, const juce::String& identifier, bool enabled,
                     juce::MidiInputCallback* collector) override;
    void setInputEnabled(juce::AudioDeviceManager&, const juce::String& identifier, bool enabled) override;
    bool isInputEnabled(juce::AudioDeviceManager&, const juce::String& identifier) override;

    /// Delivers a message from the input port `identifier`, as its device's thread would.
    void deliver(const juce::String& identifier, const juce::MidiMessage& message);

    juce::Array<juce::MidiDeviceInfo> inputPorts;
    juce::Array<juce::MidiDeviceInfo> outputPorts;
    /// Outputs that never open, and outputs that open only once (at the probe).
    std::vector<juce::String> brokenOutputs;
    std::vector<juce::String> flakyOutputs;
    /// What each output sent, by identifier.
    std::map<juce::String, std::vector<juce::MidiMessage>> sent;
    /// Each input's collector while delivery is on, and its enabled flag.
    std::map<juce::String, juce::MidiInputCallback*> collectors;
    std::map<juce::String, bool> enabled;
    /// Told of every input switched on or off, as it happens.
    std::function<void(const juce::String& identifier, bool enabled)> onEnableInput;

private:
    std::map<juce::String, int> opens_;
};

} // namespace vyr::test
