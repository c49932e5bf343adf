#pragma once
// The plug-in formats the engine hosts.
#include <juce_audio_processors/juce_audio_processors.h>

namespace Audio {

/// Registers the hosted formats in their fixed order: LV2 (in the place other
/// platforms give Audio Units), VST, VST3. The order decides the scan's order
/// and its progress fractions.
void add_plugin_formats(juce::AudioPluginFormatManager& formats);

} // namespace Audio
