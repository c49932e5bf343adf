#pragma once
// Keeps the engine's list of known plug-ins up to date: walks the plug-in
// search path for every hosted format, loads the plug-in files it is asked to
// scan on a background thread, adds what it finds to the known list, stores
// the list after every file, reports progress on the main thread and at the
// end records every file still not known as failed, except those a stopped
// scan did not finish. While a file loads it is
// listed in the crashed-plug-ins file, so one that takes the process down is
// not loaded again.
#include "model/settings_keys.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace Audio {
class Context;
}

namespace Audio::PluginScanning {

/// Called on the main thread after each scanned file with 0, the plug-in's
/// name (empty when the file needed no loading), true and the fraction done.
using ProgressHandler = std::function<void(int, std::string, bool, double)>;
/// Called on the scanning thread when a scan has finished.
using DoneHandler = std::function<void()>;

/// What a scan reads and changes; all of it outlives the scanner.
struct Catalogue
{
    juce::KnownPluginList& knownPlugins;
    juce::AudioPluginFormatManager& formatManager;
    juce::File crashedPluginsFile;
    /// Receives "pluginList" and "failedPlugins".
    juce::PropertiesFile& settings;
};

/// The engine root's list, formats and crashed-plug-ins file with the
/// application's settings store.
Catalogue catalogue_of(Context& context);

class Master
{
public:
    static constexpr const char* pluginListKey = Utility::settings_keys::pluginList;
    static constexpr const char* failedPluginsKey = Utility::settings_keys::failedPlugins;

    /// The search path is the application's and is read at the start of each scan. Main thread.
    Master(const juce::FileSearchPath& searchPath, Catalogue catalogue, ProgressHandler progress, DoneHandler done);
    /// A running scan stops after the file it is loading; waits for that (main thread).
    ~Master();
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    /// Starts scanning these files or identifiers in the background and returns at once.
    /// The caller does not start a scan while one runs. Main thread.
    void scan(std::vector<std::string> paths);

    /// The file or identifier of every known plug-in, sorted, without duplicates.
    std::vector<std::string> known_plugins() const;
    /// Every plug-in file or identifier the formats find along the search path,
    /// sorted, without duplicates.
    std::vector<std::string> all_plugins() const;
    /// Prints "FAILED: " and each of them, and stores them as "failedPlugins".
    void failed_plugins(std::vector<std::string> failed);
    /// The crashed-plug-ins file's entries with the known list's blacklist, sorted, without duplicates.
    std::vector<std::string> crashed_plugins() const;

    /// True from scan() until the background run has finished; the application
    /// does not start a scan while it is set.
    std::atomic<bool> scanning { false };

private:
    void scan_(const juce::FileSearchPath& searchPath, const std::vector<std::string>& paths);
    /// Scans the requested files of one format; appends each file whose scan ended before any stop to `tried`.
    void scanFormat_(juce::AudioPluginFormat& format, int formatIndex, int formatCount, const juce::FileSearchPath& searchPath,
                     const std::vector<std::string>& paths, std::vector<std::string>& tried);
    std::vector<std::string> allPlugins_(const juce::FileSearchPath& searchPath) const;
    void storePluginList_();

    const juce::FileSearchPath* searchPath_;
    Catalogue catalogue_;
    ProgressHandler progress_;
    DoneHandler done_;
    std::atomic<bool> stopRequested_ { false };
};

} // namespace Audio::PluginScanning
