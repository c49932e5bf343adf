#include "arrangement/panel/plugin_labels.h"

namespace event_surface {

bool is_builtin(const juce::PluginDescription& description)
{
    return description.pluginFormatName == builtin_format_name;
}

std::string format_label(const juce::PluginDescription& description)
{
    if (is_builtin(description))
        return {};
    return " (" + description.pluginFormatName.toStdString() + ")";
}

std::string plugin_display_name(const juce::PluginDescription& description)
{
    return description.name.toStdString() + format_label(description);
}

std::string format_icon_name(const juce::PluginDescription& description)
{
    if (is_builtin(description))
        return "qv_icon";
    if (description.pluginFormatName == "VST")
        return "vst_icon";
    if (description.pluginFormatName == "VST3")
        return "vst3_icon";
    return "au_icon";
}

} // namespace event_surface
