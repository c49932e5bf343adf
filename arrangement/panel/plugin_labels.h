#pragma once
// What the user reads of a plug-in's identity: its name with the format it
// is hosted in, so that one plug-in installed in two formats reads as two
// entries. Built-ins (format "QVP") read by their plain name.
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace event_surface {

/// The format name of the built-in processors.
inline constexpr const char* builtin_format_name = "QVP";

/// True for a built-in processor's description.
bool is_builtin(const juce::PluginDescription& description);

/// " (LV2)", " (VST)", " (VST3)": the description's format in brackets; empty for a built-in.
std::string format_label(const juce::PluginDescription& description);

/// The name followed by its format label: "ZamComp (LV2)", "Metronome".
std::string plugin_display_name(const juce::PluginDescription& description);

/// The atlas sprite of a format: "qv_icon" for built-ins, "vst_icon" for exactly
/// "VST", "vst3_icon" for exactly "VST3", "au_icon" (the LV2 badge) for every other.
std::string format_icon_name(const juce::PluginDescription& description);

} // namespace event_surface
