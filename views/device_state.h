#pragma once
// Keeping the audio device's state: the device manager's explicit settings
// stored under "audioDeviceState" as one line of XML, written at once. Main thread.
namespace juce { class AudioDeviceManager; }

namespace views {

/// Stores the state when the device manager has explicit settings; otherwise does nothing.
void store_device_state(juce::AudioDeviceManager& devices);

} // namespace views
