#include "audio/plugin_scan_lists.h"

#include <cereal/archives/json.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <sstream>

namespace Audio::PluginScanning {

std::vector<std::string> sorted_unique(std::vector<std::string> entries)
{
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

std::string failed_plugins_json(const std::vector<std::string>& failed)
{
    std::ostringstream out;
    {
        cereal::JSONOutputArchive archive(out);
        archive(failed);
    }
    return out.str();
}

std::vector<std::string> read_failed_plugins(const std::string& json)
{
    std::vector<std::string> result;
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object() || document.empty())
        return result;
    // The archive names its one value "value0"; take the first member as it does.
    const auto& list = document.contains("value0") ? document["value0"] : document.begin().value();
    if (!list.is_array())
        return result;
    for (const auto& entry : list)
    {
        if (!entry.is_string())
            break;
        result.push_back(entry.get<std::string>());
    }
    return result;
}

std::vector<std::string> read_crashed_plugins(const juce::File& crashedPluginsFile)
{
    std::vector<std::string> result;
    if (!crashedPluginsFile.existsAsFile())
        return result;
    // The audio library's scanner writes this file itself, in its own text encoding.
    juce::StringArray lines;
    crashedPluginsFile.readLines(lines);
    for (const auto& line : lines)
        if (!line.trim().isEmpty())
            result.push_back(line.toStdString());
    return result;
}

std::vector<std::string> plugins_requiring_scan(const std::vector<std::string>& all, const std::vector<std::string>& known,
                                                const std::vector<std::string>& failed, const std::vector<std::string>& crashed)
{
    auto remaining = sorted_unique(all);
    for (const auto* excluded : { &known, &failed, &crashed })
    {
        const auto sorted = sorted_unique(*excluded);
        std::vector<std::string> next;
        std::set_difference(remaining.begin(), remaining.end(), sorted.begin(), sorted.end(), std::back_inserter(next));
        remaining = std::move(next);
    }
    return remaining;
}

juce::FileSearchPath default_search_path(juce::AudioPluginFormatManager& formats)
{
    juce::FileSearchPath path;
    // LV2 finds its plug-ins in its own folders whatever the search path says.
    for (auto* format : formats.getFormats())
        if (format->getName() != "LV2")
            path.addPath(format->getDefaultLocationsToSearch());
    for (const char* folder : { "/usr/lib/lxvst", "/usr/local/lib/lxvst", "~/.lxvst" })
        path.addIfNotAlreadyThere(juce::File(folder));
    path.removeRedundantPaths();
    return path;
}

} // namespace Audio::PluginScanning
