#pragma once
// The Plugins tab: the folders the plug-in scan searches (added, removed,
// reordered, restored to the defaults and stored at once), a rescan, clearing
// every known plug-in, and the list of known plug-ins. Refreshes every 4 s
// once a scan has been started in this run. Main thread only.
#include "base/repeating_timer.h"
#include "ui_toolkit/list_box.h"
#include "ui_toolkit/vbox.h"

#include <boost/signals2/signal.hpp>

#include <utility>
#include <vector>

namespace kiv { class flow_layout; class text_node; }
namespace juce { class KnownPluginList; class PluginDescription; }

namespace views {

class plugin_row;

class plugin_preferences : public kiv::vbox
{
public:
    plugin_preferences(kiv::stage& stage, kiv::node* parent);
    ~plugin_preferences() override;

    /// Shows the search path and the known plug-ins again; row `selected` of the folders is selected.
    void refresh(int selected);

    /// The 4 s timer's step: once a scan has started in this run, shows both
    /// lists again with the selected folder row kept.
    void tick();

    /// The folder actions of the buttons, left to right.
    void add_folders(const std::vector<std::string>& folders);
    void remove_folder();
    void move_folder(int step);
    void restore_defaults();
    /// Starts a scan in the background; the timer shows what it finds.
    void rescan();
    /// Forgets every known plug-in and the failed and crashed lists, also while a scan runs.
    void clear_plugins();

    kiv::vbox* directory_body = nullptr;
    kiv::vbox* plugin_body = nullptr;
    int selected_directory = 0;
    kiv::list_box<kiv::text_node>* directory_list = nullptr;
    kiv::flow_layout* directory_buttons = nullptr;
    kiv::list_box<plugin_row>* plugin_list = nullptr;
    kiv::flow_layout* plugin_buttons = nullptr;
    boost::signals2::scoped_connection resize_connection;
    boost::signals2::signal<void()> changed;
    ns::scoped_repeating_timer refresh_timer;

private:
    void store_plugin_dirs_();
    void fit_to_window_();
    void select_row_(int index);
};

/// Stores the plug-in search path under "storedPluginDirs", written at once. Main thread.
void store_plugin_dirs();
/// Forgets every known plug-in and the failed and crashed lists and stores
/// the empty list, also while a scan runs. Main thread.
void clear_known_plugins();

/// The rows of the plug-in list: every entry of the known list with its
/// position there, by name regardless of case, then by format. Any thread.
std::vector<std::pair<juce::PluginDescription, int>> listed_plugins(const juce::KnownPluginList& known);

} // namespace views
