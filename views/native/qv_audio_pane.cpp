#include "views/native/qv_audio_pane.h"

#include "application/application.h"
#include "application/settings.h"
#include "audio/context.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/terminal_names.h"
#include "model/settings_keys.h"
#include "ui_toolkit/settings.h"
#include "views/device_display_names.h"
#include "views/device_state.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <algorithm>

namespace platform {

namespace {

Application::Application::PImpl& app()
{
    return Application::Application::get().pimpl();
}

juce::AudioDeviceManager* devices()
{
    Audio::Context* engine = app().engine();
    return engine != nullptr ? &engine->deviceManager : nullptr;
}

juce::AudioIODevice* open_device()
{
    auto* dm = devices();
    return dm != nullptr ? dm->getCurrentAudioDevice() : nullptr;
}

void in_transaction(const std::function<void()>& change)
{
    if (auto* patchbay = app().patchbay())
        patchbay->apply_audio_changes(change);
    else
        change();
}

void fill_combo(GtkComboBoxText* combo, const std::vector<std::string>& items, int selected)
{
    gtk_combo_box_text_remove_all(combo);
    for (const auto& item : items)
        gtk_combo_box_text_append_text(combo, item.c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), selected);
}

/// Merges one edit into a pending list: the terminal's existing edit of the
/// same kind takes the new value; otherwise a change from the stored state is added.
void merge(std::vector<views::audio_change>& changes, views::audio_change change, bool differs_from_stored)
{
    const auto it = std::find_if(changes.begin(), changes.end(), [&](const views::audio_change& c) {
        return c.terminal_name == change.terminal_name && c.is_rename == change.is_rename;
    });
    if (it != changes.end())
        *it = change;
    else if (differs_from_stored)
        changes.push_back(std::move(change));
}

} // namespace

QVAudioPreferencesPaneController::QVAudioPreferencesPaneController()
    : QVPreferencesController("AudioPreferencesPane"),
      outputDevice(outlet_as<GtkComboBoxText>("outputDevice")),
      inputDevice(outlet_as<GtkComboBoxText>("inputDevice")),
      bufferSize(outlet_as<GtkComboBoxText>("bufferSize")),
      sampleRate(outlet_as<GtkComboBoxText>("sampleRate")),
      HDGraphics(outlet_as<GtkToggleButton>("HDGraphics")),
      activeOutputChannels(outlet_as<GtkTreeView>("activeOutputChannels")),
      activeInputChannels(outlet_as<GtkTreeView>("activeInputChannels"))
{
    const auto unless_reloading = [this](void (QVAudioPreferencesPaneController::*action)()) {
        return [this, action](const qv_signal&) {
            if (!reloading_)
                (this->*action)();
        };
    };
    add_handler("onInputDeviceChanged", unless_reloading(&QVAudioPreferencesPaneController::onInputDeviceChanged));
    add_handler("onOutputDeviceChanged", unless_reloading(&QVAudioPreferencesPaneController::onOutputDeviceChanged));
    add_handler("onBufferSizeChanged", unless_reloading(&QVAudioPreferencesPaneController::onBufferSizeChanged));
    add_handler("onSampleRateChanged", unless_reloading(&QVAudioPreferencesPaneController::onSampleRateChanged));
    add_handler("onHDGraphicsChanged", unless_reloading(&QVAudioPreferencesPaneController::onHDGraphicsChanged));
    add_handler("onPlayTestTone", [this](const qv_signal&) { onPlayTestTone(); });
    add_handler("onApplyInputChannelSettings", [this](const qv_signal&) { applyChannelSettings(); });
    add_handler("onApplyOutputChannelSettings", [this](const qv_signal&) { applyChannelSettings(); });
    add_handler("onRestoreInputChannelSettings", [this](const qv_signal&) { onRestoreInputChannelSettings(); });
    add_handler("onRestoreOutputChannelSettings", [this](const qv_signal&) { onRestoreOutputChannelSettings(); });
    // The tables' cells: which table is told by the renderer that emits.
    const auto is_input = [this](GObject* renderer) {
        return renderer == outlet("inputEnabledRenderer") || renderer == outlet("inputNameRenderer");
    };
    add_handler("toggleIOEnabled", [this, is_input](const qv_signal& s) {
        const bool input = is_input(s.sender);
        const int row = qv_tree_row(s.text(0));
        // The switch shows the state before the click.
        const bool was_on = gtk_cell_renderer_toggle_get_active(GTK_CELL_RENDERER_TOGGLE(s.sender));
        toggleIOEnabled(input, row, !was_on);
    });
    add_handler("controlTextShouldEndEditing", [this, is_input](const qv_signal& s) {
        textShouldEndEditing(is_input(s.sender), qv_tree_row(s.text(0)), s.text(1));
    });
    add_handler("onEditingStarted", &qv_adopt_cell_editor);
    connect_handlers();
    gtk_button_set_label(GTK_BUTTON(HDGraphics), " High definition");
}

QVAudioPreferencesPaneController::~QVAudioPreferencesPaneController() = default;

std::vector<qv_terminal_row> QVAudioPreferencesPaneController::rows(bool input) const
{
    auto* device = open_device();
    if (device == nullptr)
        return {};
    return audio_pane_rows((input ? device->getInputChannelNames() : device->getOutputChannelNames()).size());
}

std::string QVAudioPreferencesPaneController::terminalName(bool input, const qv_terminal_row& row) const
{
    Audio::Context* engine = app().engine();
    if (engine == nullptr)
        return {};
    return Audio::patchbayTermName(row.position, row.type, Audio::Terminal::audio, input, row.channel, *engine);
}

void QVAudioPreferencesPaneController::fill_table_(bool input)
{
    GtkTreeView* table = input ? activeInputChannels : activeOutputChannels;
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(table));
    gtk_list_store_clear(store);
    for (const auto& row : rows(input))
    {
        const auto stored = Audio::Patchbay::userOverride(terminalName(input, row));
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        gtk_list_store_set(store, &it, 0, stored.enabled ? TRUE : FALSE, 1, stored.name.c_str(), -1);
    }
}

void QVAudioPreferencesPaneController::reloadData()
{
    reloading_ = true;
    auto* dm = devices();
    auto* device = open_device();
    if (dm != nullptr)
    {
        views::store_device_state(*dm);
        const auto setup = dm->getAudioDeviceSetup();
        const views::device_display_names names;
        auto* type = dm->getCurrentDeviceTypeObject();
        for (const bool input : { true, false })
        {
            const auto list = type != nullptr ? type->getDeviceNames(input) : juce::StringArray();
            const juce::String& current = input ? setup.inputDeviceName : setup.outputDeviceName;
            int selected = list.size() - 1;
            for (int i = 0; i < list.size(); ++i)
                if (list[i] == current)
                    selected = i;
            fill_combo(input ? inputDevice : outputDevice, names.display_names(list), selected);
        }
    }
    fill_table_(true);
    fill_table_(false);

    std::vector<std::string> sizes, rates;
    int size_index = -1, rate_index = -1;
    if (device != nullptr)
    {
        const auto offered = device->getAvailableBufferSizes();
        for (int i = 0; i < offered.size(); ++i)
        {
            sizes.push_back(buffer_size_item(offered[i], device->getCurrentSampleRate()));
            if (offered[i] == device->getCurrentBufferSizeSamples())
                size_index = i;
        }
        const auto offered_rates = device->getAvailableSampleRates();
        for (int i = 0; i < offered_rates.size(); ++i)
        {
            rates.push_back(sample_rate_item(offered_rates[i]));
            if (device->getCurrentSampleRate() == static_cast<int>(offered_rates[i]))
                rate_index = i;
        }
    }
    fill_combo(bufferSize, sizes, size_index);
    fill_combo(sampleRate, rates, rate_index);
    gtk_toggle_button_set_active(HDGraphics, settings::glow_enabled && !settings::fps_limited.load());
    reloading_ = false;
}

void QVAudioPreferencesPaneController::toggleIOEnabled(bool input, int row, bool on)
{
    const auto all = rows(input);
    if (row < 0 || row >= static_cast<int>(all.size()))
        return;
    const auto& r = all[static_cast<std::size_t>(row)];
    const auto name = terminalName(input, r);
    merge(input ? inputChanges_ : outputChanges_, { name, false, {}, on, r.channel, r.type },
          on != Audio::Patchbay::userOverride(name).enabled);
    // The switch shows the new state at once; the change waits for Apply.
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(input ? activeInputChannels : activeOutputChannels));
    GtkTreeIter it;
    if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &it, nullptr, row))
        gtk_list_store_set(store, &it, 0, on ? TRUE : FALSE, -1);
}

bool QVAudioPreferencesPaneController::textShouldEndEditing(bool input, int row, const std::string& text)
{
    const auto all = rows(input);
    if (row < 0 || row >= static_cast<int>(all.size()))
        return true;
    const auto& r = all[static_cast<std::size_t>(row)];
    const auto name = terminalName(input, r);
    merge(input ? inputChanges_ : outputChanges_, { name, true, text, false, r.channel, r.type },
          text != Audio::Patchbay::userOverride(name).name);
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(input ? activeInputChannels : activeOutputChannels));
    GtkTreeIter it;
    if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &it, nullptr, row))
        gtk_list_store_set(store, &it, 1, text.c_str(), -1);
    return true;
}

void QVAudioPreferencesPaneController::applyChannelSettings()
{
    for (const auto* changes : { &inputChanges_, &outputChanges_ })
        for (const auto& change : *changes)
        {
            if (change.is_rename)
                Audio::Patchbay::userOverride(change.terminal_name, change.new_name);
            else
                Audio::Patchbay::userOverride(change.terminal_name, change.enabled);
        }
    // Written once: a later Apply, after a Restore say, writes nothing again.
    inputChanges_.clear();
    outputChanges_.clear();
    syncOverrides();
    in_transaction([] {});
}

void QVAudioPreferencesPaneController::syncOverrides()
{
    auto* dm = devices();
    auto* device = open_device();
    if (dm != nullptr && device != nullptr)
    {
        auto setup = dm->getAudioDeviceSetup();
        setup.inputChannels.clear();
        setup.outputChannels.clear();
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        for (const bool input : { true, false })
        {
            const int n = (input ? device->getInputChannelNames() : device->getOutputChannelNames()).size();
            auto& active = input ? setup.inputChannels : setup.outputChannels;
            for (int i = 0; i < n; ++i)
            {
                const bool mono = Audio::Patchbay::userOverride(
                                      terminalName(input, { Audio::CableType::mono, i, i }))
                                      .enabled;
                const bool pair = i / 2 < n / 2
                                  && Audio::Patchbay::userOverride(
                                         terminalName(input, { Audio::CableType::stereo, i - i % 2, i / 2 }))
                                         .enabled;
                active.setBit(i, mono || pair);
            }
        }
        setup.sampleRate = device->getCurrentSampleRate();
        in_transaction([&] { dm->setAudioDeviceSetup(setup, true); });
    }
    reloadData();
}

void QVAudioPreferencesPaneController::onOutputDeviceChanged()
{
    change_device_(false);
}

void QVAudioPreferencesPaneController::onInputDeviceChanged()
{
    change_device_(true);
}

void QVAudioPreferencesPaneController::change_device_(bool input)
{
    auto* dm = devices();
    auto* type = dm != nullptr ? dm->getCurrentDeviceTypeObject() : nullptr;
    if (type == nullptr)
        return;
    auto setup = dm->getAudioDeviceSetup();
    gchar* title = gtk_combo_box_text_get_active_text(input ? inputDevice : outputDevice);
    const std::string display = title != nullptr ? title : "";
    g_free(title);
    // The list shows the user's names: the pick is the device shown under it.
    const auto picked = views::device_display_names().device_named(type->getDeviceNames(input), display);
    juce::String& name = input ? setup.inputDeviceName : setup.outputDeviceName;
    if (!picked || juce::String::fromUTF8(picked->c_str()) == name)
        return;
    name = juce::String::fromUTF8(picked->c_str());
    // A type that opens one device for both directions changes both.
    if (!type->hasSeparateInputsAndOutputs())
        setup.inputDeviceName = setup.outputDeviceName = name;
    Application::settings::save_string(Utility::settings_keys::preferredAudioDevice, *picked);
    // With no device open the type's default rate is taken, so that a pick can recover.
    auto* device = open_device();
    setup.sampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
    in_transaction([&] {
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;
        dm->setAudioDeviceSetup(setup, true);
        if (auto* now = dm->getCurrentAudioDevice())
            Application::settings::save_string("currentAudioDevice", now->getName().toStdString());
    });
    reloadData();
}

void QVAudioPreferencesPaneController::onBufferSizeChanged()
{
    auto* dm = devices();
    auto* device = open_device();
    const int i = gtk_combo_box_get_active(GTK_COMBO_BOX(bufferSize));
    if (device == nullptr || i < 0 || i >= device->getAvailableBufferSizes().size())
        return;
    auto setup = dm->getAudioDeviceSetup();
    setup.bufferSize = device->getAvailableBufferSizes()[i];
    in_transaction([&] { dm->setAudioDeviceSetup(setup, true); });
    reloadData();
}

void QVAudioPreferencesPaneController::onSampleRateChanged()
{
    auto* dm = devices();
    auto* device = open_device();
    const int i = gtk_combo_box_get_active(GTK_COMBO_BOX(sampleRate));
    if (device == nullptr || i < 0 || i >= device->getAvailableSampleRates().size())
        return;
    auto setup = dm->getAudioDeviceSetup();
    setup.sampleRate = device->getAvailableSampleRates()[i];
    in_transaction([&] { dm->setAudioDeviceSetup(setup, true); });
    reloadData();
}

void QVAudioPreferencesPaneController::onPlayTestTone()
{
    if (auto* dm = devices())
        dm->playTestSound();
}

void QVAudioPreferencesPaneController::onHDGraphicsChanged()
{
    const bool on = gtk_toggle_button_get_active(HDGraphics);
    if (gtk_toggle_button_get_inconsistent(HDGraphics))
        return;
    settings::glow_enabled = on;
    settings::fps_limited = !on;
    reloadData();
}

void QVAudioPreferencesPaneController::onRestoreInputChannelSettings()
{
    restore_(true);
}

void QVAudioPreferencesPaneController::onRestoreOutputChannelSettings()
{
    restore_(false);
}

void QVAudioPreferencesPaneController::restore_(bool input)
{
    // Every row forgets its entry, also a switched-off one the patch bay has no terminal for.
    std::vector<std::string> names;
    for (const auto& row : rows(input))
        names.push_back(terminalName(input, row));
    views::forget_hardware_choices(names);
    if (auto* patchbay = app().patchbay())
        input ? patchbay->restoreInputSettings() : patchbay->restoreOutputSettings();
    fill_table_(input);
}

} // namespace platform
