#pragma once
// The native "MIDI" pane (layout "MidiPreferencesPane.ui"): the MIDI input
// ports, each with a switch that enables or disables it in the device
// manager at once and a name stored at once; Restore gives every input its
// port name back. GTK 3, main thread only.
#include "views/native/qv_preferences_controller.h"

#include <string>

namespace platform {

class QVMidiPreferencesPaneController final : public QVPreferencesController
{
public:
    QVMidiPreferencesPaneController();
    ~QVMidiPreferencesPaneController() override;

    /// Stores the device state, then fills the table again.
    void reloadData() override;
    /// Stores the device manager's explicit settings, the enabled inputs among them.
    void saveSettings();
    /// Flips a row's input between enabled and disabled, whatever its switch shows.
    void toggleMidiDevice(int row);
    /// Stores a row's new display name; true lets the edit end.
    bool textShouldEndEditing(int row, const std::string& text);
    /// Every input of the port list gets its port name back; switches stay.
    void onRestore();

    /// The rows: the patch bay's MIDI inputs but "All MIDI Inputs".
    int rowCount() const;
    /// A row's port name; empty past the port list.
    std::string deviceName(int row) const;

    GtkTreeView* devicesTableView;
};

} // namespace platform
