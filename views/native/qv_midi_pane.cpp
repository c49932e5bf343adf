#include "views/native/qv_midi_pane.h"

#include "application/application.h"
#include "audio/context.h"
#include "audio/midi_ports.h"
#include "audio/patchbay.h"
#include "audio/terminal_bay.h"
#include "views/device_state.h"

namespace platform {

namespace {

Application::Application::PImpl& app()
{
    return Application::Application::get().pimpl();
}

/// Rebuilds the open song's track panels, whose cable rows and menus show
/// the names; the song installs the rebuild on the patch bay while it is
/// shown, so without a song there is nothing to do.
void rebuild_track_panels()
{
    auto* patchbay = app().patchbay();
    if (patchbay != nullptr && patchbay->songHooks.refreshPanels)
        patchbay->songHooks.refreshPanels();
}

/// The row's port: its identifier and name, or empty ones past the list.
juce::MidiDeviceInfo port(int row)
{
    const auto inputs = Audio::MidiPorts::current().inputs();
    return row >= 0 && row < inputs.size() ? inputs[row] : juce::MidiDeviceInfo();
}

} // namespace

QVMidiPreferencesPaneController::QVMidiPreferencesPaneController()
    : QVPreferencesController("MidiPreferencesPane"), devicesTableView(outlet_as<GtkTreeView>("devicesTableView"))
{
    add_handler("onRestore", [this](const qv_signal&) { onRestore(); });
    add_handler("toggleMidiDevice", [this](const qv_signal& s) { toggleMidiDevice(qv_tree_row(s.text(0))); });
    add_handler("controlTextShouldEndEditing",
                [this](const qv_signal& s) { textShouldEndEditing(qv_tree_row(s.text(0)), s.text(1)); });
    add_handler("onEditingStarted", &qv_adopt_cell_editor);
    connect_handlers();
}

QVMidiPreferencesPaneController::~QVMidiPreferencesPaneController() = default;

int QVMidiPreferencesPaneController::rowCount() const
{
    auto* patchbay = app().patchbay();
    return patchbay != nullptr ? std::max(static_cast<int>(patchbay->midiInputs.size()) - 1, 0) : 0;
}

std::string QVMidiPreferencesPaneController::deviceName(int row) const
{
    return port(row).name.toStdString();
}

void QVMidiPreferencesPaneController::saveSettings()
{
    if (Audio::Context* engine = app().engine())
        views::store_device_state(engine->deviceManager);
}

void QVMidiPreferencesPaneController::reloadData()
{
    saveSettings();
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(devicesTableView));
    gtk_list_store_clear(store);
    Audio::Context* engine = app().engine();
    for (int row = 0; row < rowCount(); ++row)
    {
        const auto info = port(row);
        const bool enabled = engine != nullptr && !info.identifier.isEmpty()
                             && Audio::MidiPorts::current().isInputEnabled(engine->deviceManager, info.identifier);
        const auto shown = Audio::Patchbay::userOverride(info.name.toStdString()).name;
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        gtk_list_store_set(store, &it, 0, enabled ? TRUE : FALSE, 1, shown.c_str(), -1);
    }
}

void QVMidiPreferencesPaneController::toggleMidiDevice(int row)
{
    Audio::Context* engine = app().engine();
    if (engine == nullptr || row < 0 || row >= rowCount())
        return;
    const auto info = port(row);
    auto& ports = Audio::MidiPorts::current();
    ports.setInputEnabled(engine->deviceManager, info.identifier,
                          !ports.isInputEnabled(engine->deviceManager, info.identifier));
    saveSettings();
    reloadData();
}

bool QVMidiPreferencesPaneController::textShouldEndEditing(int row, const std::string& text)
{
    if (row < 0 || row >= rowCount())
        return true;
    // Stored at once, also when unchanged.
    Audio::Patchbay::userOverride(deviceName(row), text);
    rebuild_track_panels();
    reloadData();
    return true;
}

void QVMidiPreferencesPaneController::onRestore()
{
    for (const auto& info : Audio::MidiPorts::current().inputs())
        Audio::Patchbay::userOverride(info.name.toStdString(), info.name.toStdString());
    reloadData();
    rebuild_track_panels();
}

} // namespace platform
