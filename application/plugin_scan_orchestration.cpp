// Which plug-in files still need a scan, and the scan in the background with
// its progress shown as flash messages.
#include "application/application.h"
#include "application/plugin_scan_progress.h"
#include "audio/context.h"
#include "audio/plugin_scan_lists.h"
#include "audio/plugin_scanning.h"
#include "model/settings_keys.h"
#include "model/xml_values.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/stage.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <cstdio>

namespace Application {

std::string scan_progress_text(double fraction, const std::string& name)
{
    return "Please wait, scanning plugins... " + std::to_string(std::lround(fraction * 100.0)) + "% - " + name;
}

void Application::PImpl::build_plugin_search_path()
{
    auto& path = *search_path_;
    path = juce::FileSearchPath();
    // The audio library's reader makes an element of a cut-off document too:
    // only a whole, well-formed list stands for the user's folders. The text is
    // checked for depth before the recursive parse.
    const auto text = properties_->getUserSettings()->getValue(Utility::settings_keys::storedPluginDirs).trim();
    const auto stored = Utility::parse_xml_text(text.toStdString());
    const juce::String tag = Utility::settings_keys::storedPluginDirs;
    const bool whole = stored != nullptr && stored->hasTagName(tag)
                       && (text.endsWith("</" + tag + ">") || (stored->getNumChildElements() == 0 && text.endsWith("/>")));
    if (whole)
    {
        for (const auto* folder : stored->getChildIterator())
        {
            const auto text = folder->getStringAttribute(Utility::settings_keys::xml::path);
            // Only absolute folders: a relative text would name a folder of the working directory.
            if (juce::File::isAbsolutePath(text))
                path.addIfNotAlreadyThere(juce::File(text));
        }
        return;
    }
    path = Audio::PluginScanning::default_search_path(engine_->formatManager);
}

void Application::PImpl::init_plugin_scanning()
{
    scanner_.reset();
    scanner_ = std::make_unique<Audio::PluginScanning::Master>(
        *search_path_, Audio::PluginScanning::catalogue_of(*engine_),
        [this, alive = std::weak_ptr<char>(alive_)](int, std::string name, bool, double fraction) {
            // A report may arrive after the application has gone.
            if (alive.expired())
                return;
            if (kiv::stage* stage = owner_.stage())
                stage->flash_message(scan_progress_text(fraction, name), kiv::colors::vantor_blue);
        },
        [] {});
}

void Application::PImpl::scanPlugins()
{
    // Claimed at once, so that two requests (the first screen's and a Rescan) never both start one.
    if (scanner_ == nullptr || scanner_->scanning.exchange(true))
        return;
    const auto found = scanner_->all_plugins();
    const auto known = scanner_->known_plugins();
    const auto failed = Audio::PluginScanning::read_failed_plugins(
        properties_->getUserSettings()->getValue(Audio::PluginScanning::Master::failedPluginsKey).toStdString());
    const auto crashed = scanner_->crashed_plugins();
    const auto needed = Audio::PluginScanning::plugins_requiring_scan(found, known, failed, crashed);
    if (needed.empty())
    {
        scanner_->scanning.store(false);
        return;
    }
    std::printf("Plugins requiring scan: \n");
    for (const auto& plugin : needed)
        std::printf("Plugins requiring scan: %s\n", plugin.c_str());
    std::fflush(stdout);
    scanner_->scan(needed);
    scan_started_ = true;
}

void Application::PImpl::clear_failed_plugin_list()
{
    if (engine_ != nullptr)
        (void)engine_->crashedPluginsFile.replaceWithText({});
    if (scanner_ != nullptr)
        scanner_->failed_plugins({});
}

} // namespace Application
