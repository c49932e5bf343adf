#include "audio/plugin_formats.h"

#include <cmath>

namespace juce {
/// The sample rate the library's VST2 host tells a plug-in that asks while it
/// is being made (cmake/juce.cmake patches it in). Any thread.
void vyrSetVst2CreationSampleRate(int rate) noexcept;
} // namespace juce

namespace Audio {

namespace {

/// VST2 plug-ins on Linux are bare shared objects, so a recursive search also
/// meets the shared objects inside VST3 and LV2 bundles; those belong to their
/// own formats and would only fail to load as VST2.
/// A VST2 plug-in is loaded to be described, and made, at the device's rate:
/// the library's own description loads it at 44.1 kHz, where a plug-in that
/// checks its data against the rate (a convolution's impulse) complains.
class LinuxVstPluginFormat final : public juce::VSTPluginFormat
{
public:
    explicit LinuxVstPluginFormat(std::function<double()> scanRate) : scanRate_(std::move(scanRate)) {}

    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results, const juce::String& file) override
    {
        if (!fileMightContainThisPluginType(file))
            return;
        juce::PluginDescription description;
        description.fileOrIdentifier = file;
        const double asked = scanRate_ ? scanRate_() : 0.0;
        const double rate = asked > 0.0 ? asked : 44100.0;
        tell_vst2_plugins_the_rate(rate);
        auto instance = createInstanceFromDescription(description, rate, scanBlockSize);
        if (instance == nullptr)
            return;
        instance->fillInPluginDescription(description);
        if (description.category == "Shell")
        {
            // The library walks a shell's plug-ins itself.
            instance.reset();
            juce::VSTPluginFormat::findAllTypesForFile(results, file);
            return;
        }
        results.add(new juce::PluginDescription(description));
    }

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

    static constexpr int scanBlockSize = 512;
    std::function<double()> scanRate_;
};

} // namespace

void tell_vst2_plugins_the_rate(double rate)
{
    juce::vyrSetVst2CreationSampleRate(static_cast<int>(std::lround(rate)));
}

void add_plugin_formats(juce::AudioPluginFormatManager& formats, std::function<double()> scanRate)
{
    formats.addFormat(new juce::LV2PluginFormat());
    formats.addFormat(new LinuxVstPluginFormat(std::move(scanRate)));
    formats.addFormat(new juce::VST3PluginFormat());
}

} // namespace Audio
