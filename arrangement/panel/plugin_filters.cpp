#include "arrangement/panel/plugin_filters.h"

namespace event_surface {

namespace {

bool blocked(const juce::PluginDescription& d, bool blocked_vst_maker::*list)
{
    if (d.pluginFormatName != "VST")
        return false;
    for (const auto& maker : blocked_vst_makers)
        if (maker.*list && d.manufacturerName == juce::String(maker.manufacturer.data(), maker.manufacturer.size()))
            return true;
    return false;
}

bool is_builtin_instrument(const juce::PluginDescription& d)
{
    return d.manufacturerName == "Brevant" && (d.name == "Metronome" || d.name == "Test Note");
}

} // namespace

bool accepts_for_midi_track_add(const juce::PluginDescription& d)
{
    return !is_builtin_instrument(d) && !blocked(d, &blocked_vst_maker::from_add) && d.isInstrument;
}

bool accepts_for_effect_add(const juce::PluginDescription& d)
{
    return !blocked(d, &blocked_vst_maker::from_add) && !d.isInstrument;
}

bool accepts_for_instrument_replace(const juce::PluginDescription& d)
{
    return d.isInstrument;
}

bool accepts_for_effect_replace(const juce::PluginDescription& d)
{
    return !blocked(d, &blocked_vst_maker::from_replace) && !d.isInstrument;
}

plugin_filter add_filter_for_track_type(int track_type)
{
    if (track_type == 2)
        return accepts_for_midi_track_add;
    return accepts_for_effect_add;
}

} // namespace event_surface
