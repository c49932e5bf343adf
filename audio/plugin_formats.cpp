#include "audio/plugin_formats.h"

namespace Audio {

void add_plugin_formats(juce::AudioPluginFormatManager& formats)
{
    formats.addFormat(new juce::LV2PluginFormat());
    formats.addFormat(new juce::VSTPluginFormat());
    formats.addFormat(new juce::VST3PluginFormat());
}

} // namespace Audio
