#include "audio/custom_plugins.h"

#include "audio/demo_synth_processor.h"
#include "audio/metronome_processor.h"

namespace Audio {

CustomPlugins::CustomPlugins()
{
    plugins.push_back({ MetronomeProcessor::description.name, [] { return std::make_unique<MetronomeProcessor>(); } });
    plugins.push_back({ DemoSynthProcessor::description.name, [] { return std::make_unique<DemoSynthProcessor>(); } });
    for (const auto& plugin : plugins)
    {
        juce::PluginDescription description;
        plugin.create()->fillInPluginDescription(description);
        descriptions.push_back(description);
    }
}

std::unique_ptr<juce::AudioPluginInstance> CustomPlugins::createPluginInstance(const std::string& name) const
{
    for (const auto& plugin : plugins)
        if (plugin.name == name)
            return plugin.create();
    return nullptr;
}

std::optional<juce::PluginDescription> CustomPlugins::describe(int index, const juce::KnownPluginList& knownPlugins) const
{
    if (index >= 0)
    {
        const auto types = knownPlugins.getTypes();
        if (index < types.size())
            return types.getReference(index);
        return std::nullopt;
    }
    const auto builtin = static_cast<std::size_t>(~index);
    if (builtin < plugins.size())
        return descriptions[builtin];
    return std::nullopt;
}

} // namespace Audio
