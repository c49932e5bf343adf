#pragma once
// Which plug-ins the insert slots offer: the add button of a track and the
// replace menus of its rows each show only what can sensibly go there.
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <string_view>

namespace event_surface {

using plugin_filter = std::function<bool(const juce::PluginDescription&)>;

/// VST2 builds of these makers are never offered: `from_add` by the add
/// buttons, `from_replace` by the replace menu of an effect row.
struct blocked_vst_maker
{
    std::string_view manufacturer;
    bool from_add;
    bool from_replace;
};
inline constexpr std::array<blocked_vst_maker, 2> blocked_vst_makers { {
    { "Waves", true, true },
    { "Eventide", false, true },
} };

/// Add button of a midi track: instruments, without the built-ins.
bool accepts_for_midi_track_add(const juce::PluginDescription& description);
/// Add button of an audio or instrument track: effects.
bool accepts_for_effect_add(const juce::PluginDescription& description);
/// Replace menu of an instrument row: every instrument, the built-ins included.
bool accepts_for_instrument_replace(const juce::PluginDescription& description);
/// Replace menu of an effect row: effects.
bool accepts_for_effect_replace(const juce::PluginDescription& description);

/// The add button's filter for a track type (2 midi; any other: effects).
plugin_filter add_filter_for_track_type(int track_type);

} // namespace event_surface
