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

} // namespace Audio
