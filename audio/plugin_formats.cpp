#include "audio/plugin_formats.h"

namespace Audio {

namespace {

/// VST2 plug-ins on Linux are bare shared objects, so a recursive search also
/// meets the shared objects inside VST3 and LV2 bundles; those belong to their
/// own formats and would only fail to load as VST2.
class LinuxVstPluginFormat final : public juce::VSTPluginFormat
{
public:
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath& paths, bool recursive, bool allowAsync) override
    {
        auto found = juce::VSTPluginFormat::searchPathsForPlugins(paths, recursive, allowAsync);
        juce::StringArray own;
        for (const auto& candidate : found)
            if (!insideForeignBundle(juce::File(candidate)))
                own.add(candidate);
        return own;
    }

private:
    static bool insideForeignBundle(const juce::File& file)
    {
        for (auto folder = file.getParentDirectory(); !folder.isRoot(); folder = folder.getParentDirectory())
            if (folder.hasFileExtension(".vst3") || folder.hasFileExtension(".lv2"))
                return true;
        return false;
    }
};

} // namespace

void add_plugin_formats(juce::AudioPluginFormatManager& formats)
{
    formats.addFormat(new juce::LV2PluginFormat());
    formats.addFormat(new LinuxVstPluginFormat());
    formats.addFormat(new juce::VST3PluginFormat());
}

} // namespace Audio
