#pragma once
// The plug-in formats the engine hosts.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace Audio {

/// Registers the hosted formats in their fixed order: LV2 (in the place other
/// platforms give Audio Units), VST, VST3. The order decides the scan's order
/// and its progress fractions. `scanRate` answers, on any thread, the rate at
/// which plug-ins are loaded to be described (the device's; 44.1 kHz for none
/// or a rate of 0).
void add_plugin_formats(juce::AudioPluginFormatManager& formats, std::function<double()> scanRate = {});

/// The rate a VST2 plug-in is told when it asks for the host's while it is
/// being made (the scan sets it for each file). Any thread.
void tell_vst2_plugins_the_rate(double rate);

} // namespace Audio
