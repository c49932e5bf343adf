#pragma once
// The built-in processors that can be put into an insert chain like any
// plug-in, with a plug-in description for each, and the plug-in index that
// names either a scanned plug-in or a built-in.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Audio {

class CustomPlugins
{
public:
    /// One offered built-in: the name it is found by and how to make one.
    struct PluginData
    {
        std::string name;
        std::function<std::unique_ptr<juce::AudioPluginInstance>()> create;
    };

    /// Builds the list ("Metronome", "Test Note") and describes each entry by
    /// making one instance of it. Main thread.
    CustomPlugins();

    /// A new instance of the built-in with exactly this name (case-sensitive), or null.
    std::unique_ptr<juce::AudioPluginInstance> createPluginInstance(const std::string& name) const;

    /// What a plug-in index names: an entry of the known list for 0 or more,
    /// built-in number ~index for negative indices; nothing past either end.
    std::optional<juce::PluginDescription> describe(int index, const juce::KnownPluginList& knownPlugins) const;

    /// The built-ins in their fixed order, and one description per entry.
    std::vector<PluginData> plugins;
    std::vector<juce::PluginDescription> descriptions;
};

} // namespace Audio
