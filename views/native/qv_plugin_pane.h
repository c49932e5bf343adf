#pragma once
// The native "Plugins" pane (layout "VSTPreferencesPane.ui"): the folders the
// plug-in scan searches (added one at a time from a folder chooser, removed,
// moved, restored to the defaults, stored at once), a rescan, clearing the
// known plug-ins, and the known plug-ins in an outline grouped by maker.
// GTK 3, main thread only.
#include "views/native/qv_preferences_controller.h"

#include <string>

namespace platform {

class QVVSTPreferencesPaneController final : public QVPreferencesController
{
public:
    QVVSTPreferencesPaneController();
    ~QVVSTPreferencesPaneController() override;

    /// Stores the search path and shows the folders again.
    void updatePluginDirectories();
    /// Fills the outline again from the known list, every maker expanded.
    void reloadPluginData();

    /// The folder actions; `selected` is the folder table's selected row (-1 for none).
    void onPluginDirAdd();
    void addFolder(const std::string& folder);
    void onPluginDirRemove(int selected);
    void onPluginDirUp(int selected);
    void onPluginDirDown(int selected);
    void onRestorePluginDirDefaults();
    void onRescanPlugins();
    void onClearPluginDatabase();
    void setRescanPluginsButtonEnableState(bool enabled);
    /// The folder table's selected row, -1 for none.
    int selectedRow() const;

    GtkTreeView* pluginDirectories;
    GtkTreeView* pluginTree;
    GtkWidget* rescanPlugins;
};

/// The 20 x 20 arrow images of the move buttons, drawn once per process in a
/// dark grey; `up` false gives the down arrow.
GdkPixbuf* arrow_image(bool up);

} // namespace platform
