#pragma once
// The MIDI ports of the system as the patch bay sees them: the lists of input
// and output devices, an opened output, and switching an input's delivery to
// a collector on and off. Ports are addressed by their device identifier,
// never by display name: ALSA gives several ports one name. Tests and
// machines without a MIDI system replace the system's ports with their own.
#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace Audio {

/// An opened MIDI output device; destroying it closes the device.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    /// Sends a message at once (audio thread, through the device library).
    virtual void sendMessageNow(const juce::MidiMessage& message) = 0;
    /// Drops messages the device has not sent yet (main thread).
    virtual void clearAllPendingMessages() = 0;
};

class MidiPorts
{
public:
    virtual ~MidiPorts() = default;

    /// The ports in the order the system lists them (main thread).
    virtual juce::Array<juce::MidiDeviceInfo> inputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> outputs() = 0;
    /// The output with that identifier, opened; null when it does not open.
    virtual std::unique_ptr<MidiOutputPort> openOutput(const juce::String& identifier) = 0;
    /// Switches delivery of an input's messages to `collector` on or off.
    virtual void enableInput(juce::AudioDeviceManager& devices, const juce::String& identifier, bool enabled,
                             juce::MidiInputCallback* collector) = 0;
    /// Enables or disables an input without touching its callbacks.
    virtual void setInputEnabled(juce::AudioDeviceManager& devices, const juce::String& identifier, bool enabled) = 0;
    /// Whether an input is enabled: the device manager's flag (main thread).
    virtual bool isInputEnabled(juce::AudioDeviceManager& devices, const juce::String& identifier);

    /// The ports in use: the system's, unless replaced (main thread).
    static MidiPorts& current();
    /// Replaces the ports in use; null restores the system's. The caller keeps ownership.
    static void replace(MidiPorts* ports);
};

} // namespace Audio
