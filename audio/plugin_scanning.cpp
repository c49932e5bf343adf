#include "audio/plugin_scanning.h"

#include "application/settings.h"
#include "audio/context.h"
#include "audio/known_plugins_xml.h"
#include "audio/plugin_name_repair.h"
#include "audio/plugin_scan_lists.h"
#include "base/dispatch.h"
#include "base/main_loop.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace Audio::PluginScanning {

namespace {

/// The part of the search path a format walks. LV2 always searches its own
/// folders and reads every folder it is given as a set of bundles, so it gets
/// only the folders that hold LV2 bundles.
juce::FileSearchPath searchPathFor(juce::AudioPluginFormat& format, const juce::FileSearchPath& searchPath)
{
    if (format.getName() != "LV2")
        return searchPath;
    juce::FileSearchPath bundles;
    for (int i = 0; i < searchPath.getNumPaths(); ++i)
    {
        const auto folder = searchPath[i];
        if (!folder.findChildFiles(juce::File::findDirectories, false, "*.lv2").isEmpty())
            bundles.add(folder);
    }
    return bundles;
}

/// The format's candidates along the path, in the order the library's
/// directory scanner walks them: files that crashed before go last.
juce::StringArray candidatesOf(juce::AudioPluginFormat& format, const juce::FileSearchPath& fullSearchPath,
                               const juce::File& crashedPluginsFile)
{
    auto searchPath = searchPathFor(format, fullSearchPath);
    searchPath.removeRedundantPaths();
    auto candidates = format.searchPathsForPlugins(searchPath, true, false);
    juce::StringArray crashed;
    crashedPluginsFile.readLines(crashed);
    crashed.removeEmptyStrings();
    for (const auto& entry : crashed)
        for (int j = candidates.size(); --j >= 0;)
            if (entry == candidates[j])
                candidates.move(j, -1);
    return candidates;
}

} // namespace

Catalogue catalogue_of(Context& context)
{
    return { context.knownPlugins, context.formatManager, context.crashedPluginsFile, Application::settings::user() };
}

Master::Master(const juce::FileSearchPath& searchPath, Catalogue catalogue, ProgressHandler progress, DoneHandler done)
    : searchPath_(&searchPath), catalogue_(catalogue), progress_(std::move(progress)), done_(std::move(done))
{
}

Master::~Master()
{
    stopRequested_.store(true);
    // The scan may be waiting for the main thread to create a plug-in, so keep it running meanwhile.
    while (scanning.load())
    {
        if (ns::is_main_thread() && platform::main_loop::instance() != nullptr)
            platform::main_loop::instance()->run_until([this] { return !scanning.load(); }, std::chrono::milliseconds(100));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Master::scan(std::vector<std::string> paths)
{
    scanning.exchange(true);
    stopRequested_.store(false);
    ns::async_queue(ns::global_queue(), [this, searchPath = *searchPath_, paths = std::move(paths)] {
        scan_(searchPath, paths);
    });
}

void Master::scan_(const juce::FileSearchPath& searchPath, const std::vector<std::string>& paths)
{
    const auto requested = sorted_unique(paths);
    std::vector<std::string> tried;
    auto formats = catalogue_.formatManager.getFormats();
    for (int u = 0; u < formats.size() && !stopRequested_.load(); ++u)
        scanFormat_(*formats[u], u, formats.size(), searchPath, requested, tried);

    std::vector<std::string> notKnown;
    const auto known = known_plugins();
    const auto all = allPlugins_(searchPath);
    std::set_difference(all.begin(), all.end(), known.begin(), known.end(), std::back_inserter(notKnown));
    // A scan that was stopped leaves the files it did not finish for the next
    // one: only what it tried and did not find can have failed.
    const auto finished = sorted_unique(std::move(tried));
    std::vector<std::string> unfinished;
    std::set_difference(requested.begin(), requested.end(), finished.begin(), finished.end(),
                        std::back_inserter(unfinished));
    std::vector<std::string> failed;
    std::set_difference(notKnown.begin(), notKnown.end(), unfinished.begin(), unfinished.end(),
                        std::back_inserter(failed));
    failed_plugins(failed);

    if (done_)
        done_();
    scanning.exchange(false);
}

void Master::scanFormat_(juce::AudioPluginFormat& format, int formatIndex, int formatCount,
                         const juce::FileSearchPath& searchPath, const std::vector<std::string>& requested,
                         std::vector<std::string>& tried)
{
    juce::PluginDirectoryScanner scanner(catalogue_.knownPlugins, format, searchPathFor(format, searchPath), true,
                                         catalogue_.crashedPluginsFile);
    // Walk our own copy of the scanner's list so that each step knows its file.
    const auto candidates = candidatesOf(format, searchPath, catalogue_.crashedPluginsFile);
    scanner.setFilesOrIdentifiersToScan(candidates);
    const int count = candidates.size();
    for (int index = count - 1; index >= 0 && !stopRequested_.load(); --index)
    {
        const auto file = candidates[index].toStdString();
        if (!std::binary_search(requested.begin(), requested.end(), file))
        {
            scanner.skipNextFile();
            continue;
        }
        juce::String name;
        scanner.scanNextFile(true, name);
        repair_known_plugin_texts(catalogue_.knownPlugins);
        // A file whose load the stop overtook is not judged on it.
        if (!stopRequested_.load())
            tried.push_back(file);
        const double fileFraction = 1.0 - static_cast<double>(index) / count;
        storePluginList_();
        const double fraction = (fileFraction + formatIndex) / formatCount;
        // The handler is copied, so a progress report that arrives after the scanner is gone is harmless.
        ns::async_queue(ns::main_queue(), [progress = progress_, name = name.toStdString(), fraction] {
            progress(0, name, true, fraction);
        });
    }
}

void Master::storePluginList_()
{
    catalogue_.settings.setValue(pluginListKey, juce::String(known_plugins_text(catalogue_.knownPlugins)));
    catalogue_.settings.saveIfNeeded();
}

std::vector<std::string> Master::known_plugins() const
{
    std::vector<std::string> known;
    for (const auto& description : catalogue_.knownPlugins.getTypes())
        known.push_back(description.fileOrIdentifier.toStdString());
    return sorted_unique(known);
}

std::vector<std::string> Master::all_plugins() const
{
    return allPlugins_(*searchPath_);
}

std::vector<std::string> Master::allPlugins_(const juce::FileSearchPath& searchPath) const
{
    std::vector<std::string> all;
    for (auto* format : catalogue_.formatManager.getFormats())
        for (const auto& candidate : candidatesOf(*format, searchPath, catalogue_.crashedPluginsFile))
            if (candidate.isNotEmpty())
                all.push_back(candidate.toStdString());
    return sorted_unique(all);
}

void Master::failed_plugins(std::vector<std::string> failed)
{
    failed = sorted_unique(std::move(failed));
    for (const auto& path : failed)
    {
        std::printf("FAILED: %s\n", path.c_str());
        std::fflush(stdout);
    }
    std::string json;
    try
    {
        json = failed_plugins_json(failed);
    }
    catch (const std::exception&)
    {
        return; // the stored list stays as it was
    }
    catalogue_.settings.setValue(failedPluginsKey, juce::String::fromUTF8(json.data(), static_cast<int>(json.size())));
    catalogue_.settings.saveIfNeeded();
}

std::vector<std::string> Master::crashed_plugins() const
{
    auto crashed = read_crashed_plugins(catalogue_.crashedPluginsFile);
    for (const auto& blacklisted : catalogue_.knownPlugins.getBlacklistedFiles())
        crashed.push_back(blacklisted.toStdString());
    return sorted_unique(crashed);
}

} // namespace Audio::PluginScanning
