#pragma once
// The lists the plug-in scan keeps between runs: plug-in files (or, for LV2,
// plug-in URIs) that were scanned and found nothing, those that took the
// process down while loading, and the difference that still needs a scan.
// Every entry is the identifier the format itself uses, the same string in
// the known list, the failed list and the crashed-plug-ins file.
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace Audio::PluginScanning {

/// Sorted in byte order, without duplicates.
std::vector<std::string> sorted_unique(std::vector<std::string> entries);

/// The "failedPlugins" setting: {"value0": [...]} pretty-printed with four spaces.
std::string failed_plugins_json(const std::vector<std::string>& failed);

/// The failed list read back from its setting; when the text does not parse
/// as such a list, the strings read before the fault.
std::vector<std::string> read_failed_plugins(const std::string& json);

/// The crashed-plug-ins file, one identifier a line; lines that are empty or
/// only white space are dropped, the others kept as they are. A missing file
/// is an empty list.
std::vector<std::string> read_crashed_plugins(const juce::File& crashedPluginsFile);

/// Everything found along the search path less what is known, failed or crashed.
std::vector<std::string> plugins_requiring_scan(const std::vector<std::string>& all, const std::vector<std::string>& known,
                                                const std::vector<std::string>& failed, const std::vector<std::string>& crashed);

/// The VST and VST3 formats' default folders, plus the folders where Debian
/// installs Linux VST plug-ins that the defaults miss. (LV2 always searches
/// its own folders.)
juce::FileSearchPath default_search_path(juce::AudioPluginFormatManager& formats);

} // namespace Audio::PluginScanning
