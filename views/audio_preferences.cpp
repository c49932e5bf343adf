#include "views/audio_preferences.h"

#include "application/application.h"
#include "application/settings.h"
#include "audio/context.h"
#include "audio/patchbay.h"
#include "audio/transport.h"
#include "model/settings_keys.h"
#include "ui_toolkit/combo_box.h"
#include "ui_toolkit/name_value_field.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"
#include "views/device_display_names.h"
#include "views/preference_button.h"
#include "views/section.h"
#include "views/terminals.h"
#include "views/view_colors.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdio>
#include <stdexcept>

namespace views {

namespace {

using field_t = kiv::name_value_field<kiv::combo_box>;

constexpr const char* no_device_message = "Could not open any audio device";
/// Flashes of a change the device refused.
constexpr kiv::color refusal_color { 0xffb3b300u };

Application::Application::PImpl& app()
{
    return Application::Application::get().pimpl();
}

/// Tells the user about a failed change; the application runs on.
void report(const std::string& text)
{
    if (app().ask)
        app().ask("Audio device", text, { "OK" });
}

/// Runs a change inside the patch bay's transaction when there is one.
void in_transaction(const std::function<void()>& change)
{
    if (auto* patchbay = app().patchbay())
        patchbay->apply_audio_changes(change);
    else
        change();
}

/// Shows `index` of the combo box's items, or nothing when it is none of them.
void show_choice(kiv::combo_box& box, int index)
{
    if (index >= 0 && static_cast<std::size_t>(index) < box.items().size())
        box.selection(index);
    else
        box.label().text({}, false);
}

void style_combo(field_t& field, double width)
{
    auto& box = field.value();
    box.style(tc, kiv::colors::transparent, tc.with_alpha(0x1a), tc.with_alpha(0x1a), 5);
    box.set_bounds({ box.bounds().x, box.bounds().y, width, 25 });
}

void frame_list(terminals_t& terminals)
{
    auto& list = *terminals.list;
    list.corner_radius = 5;
    list.border_color = tc;
    list.border_width = 1;
    list.scroller().enable_horizontal(false);
}

} // namespace

std::string buffer_size_text(int size)
{
    return std::to_string(size);
}

std::string sample_rate_text(double rate)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", 17, rate);
    return text;
}

int buffer_size_choice(const juce::Array<int>& offered, int current)
{
    if (offered.isEmpty())
        return -1;
    if (const int at = offered.indexOf(current); at >= 0)
        return at;
    for (int i = 0; i < offered.size(); ++i)
        if (offered[i] >= 250 && offered[i] <= 599)
            return i;
    return 0;
}

audio_preferences::audio_preferences(kiv::stage& stage, kiv::node* parent) : kiv::vbox(stage, parent)
{
    gap = 10;
    transform_mode = kiv::transform_mode::relative;
    engine_body = &add<section>({ 0, 0 }, "Audio Engine").body();
    input_body = &add<section>({ 0, 0 }, "Input").body();
    output_body = &add<section>({ 0, 0 }, "Output").body();

    buffer_size_field = &engine_body->add<field_t>({ 150, 25 }, "Buffer Size");
    sample_rate_field = &engine_body->add<field_t>({ 150, 25 }, "Sample Rate");
    test_tone_row = &engine_body->add<kiv::node>({ 310, 25 });
    test_tone_button = &test_tone_row->add_child<kiv::text_button>();
    test_tone_button->transform_mode = kiv::transform_mode::relative;
    test_tone_button->label = "Play test tone";
    test_tone_button->font("Ubuntu Regular");
    dress_preference_button(*test_tone_button);
    test_tone_button->set_bounds({ 120, 0, 100, 25 });
    test_tone_button->on_click = [this] { play_test_tone(); };

    input_device_field = &input_body->add<field_t>({ 400, 25 }, "Device");
    input_terminals = &input_body->add<terminals_t>({ 400, 25 }, true, true);
    output_device_field = &output_body->add<field_t>({ 400, 25 }, "Device");
    output_terminals = &output_body->add<terminals_t>({ 400, 25 }, true, false);

    style_combo(*buffer_size_field, 150);
    style_combo(*sample_rate_field, 150);
    style_combo(*input_device_field, 400);
    style_combo(*output_device_field, 400);
    buffer_size_field->value().on_select = [this](int index) { return on_buffer_size(index); };
    sample_rate_field->value().on_select = [this](int index) { return on_sample_rate(index); };
    input_device_field->value().on_select = [this](int index) {
        const auto& items = input_device_field->value().items();
        return index >= 0 && static_cast<std::size_t>(index) < items.size()
               && on_input_device_changed(items[static_cast<std::size_t>(index)]);
    };
    output_device_field->value().on_select = [this](int index) {
        const auto& items = output_device_field->value().items();
        return index >= 0 && static_cast<std::size_t>(index) < items.size()
               && on_output_device_changed(items[static_cast<std::size_t>(index)]);
    };
    frame_list(*input_terminals);
    frame_list(*output_terminals);

    refresh();
    resize_connection.disconnect();
    resize_connection = stage.resize_signal.connect([this] { fit_to_window_(); });
    refreshed.connect([this] { fit_to_window_(); });
    fit_to_window_();
}

audio_preferences::~audio_preferences()
{
    refreshed.disconnect_all_slots();
    resize_connection.disconnect();
}

void audio_preferences::fit_to_window_()
{
    const auto window = stage_ptr->window_content_size();
    const double width = window.w - 615;
    const double height = std::max(100.0, (window.h - 400) * 0.5);
    for (auto* list : { input_terminals, output_terminals })
    {
        const auto b = list->bounds();
        list->set_bounds({ b.x, b.y, width, height });
    }
    engine_body->lay_out();
    input_body->lay_out();
    output_body->lay_out();
    lay_out();
}

void audio_preferences::refresh()
{
    auto& buffer_box = buffer_size_field->value();
    auto& rate_box = sample_rate_field->value();
    auto& input_box = input_device_field->value();
    auto& output_box = output_device_field->value();
    Audio::Context* engine = app().engine();
    juce::AudioIODevice* device = engine != nullptr ? engine->deviceManager.getCurrentAudioDevice() : nullptr;

    // Without an open device the engine fields stay empty.
    std::vector<std::string> sizes, rates;
    int size_index = -1, rate_index = -1;
    if (device != nullptr)
    {
        const auto offered = device->getAvailableBufferSizes();
        for (const int size : offered)
            sizes.push_back(buffer_size_text(size));
        size_index = buffer_size_choice(offered, device->getCurrentBufferSizeSamples());
        const auto offered_rates = device->getAvailableSampleRates();
        for (const double rate : offered_rates)
            rates.push_back(sample_rate_text(rate));
        rate_index = offered_rates.indexOf(device->getCurrentSampleRate());
    }
    buffer_box.items(sizes);
    show_choice(buffer_box, size_index);
    rate_box.items(rates);
    show_choice(rate_box, rate_index);

    std::vector<std::string> inputs, outputs;
    int input_index = -1, output_index = -1;
    if (engine != nullptr)
    {
        auto& dm = engine->deviceManager;
        if (const auto state = dm.createStateXml())
        {
            auto& settings = Application::settings::user();
            settings.setValue(Utility::settings_keys::audioDeviceState, state.get());
            settings.saveIfNeeded();
        }
        const device_display_names names;
        const auto setup = dm.getAudioDeviceSetup();
        auto* type = dm.getCurrentDeviceTypeObject();
        if (type != nullptr)
        {
            const juce::String open_name = device != nullptr ? device->getName() : juce::String();
            const auto input_names = type->getDeviceNames(true);
            input_index = input_names.indexOf(open_name);
            if (input_index < 0)
                input_index = input_names.indexOf(setup.inputDeviceName);
            if (input_index < 0)
            {
                const int fallback = type->getDefaultDeviceIndex(true);
                input_index = input_names.indexOf(input_names[fallback]);
            }
            inputs = names.display_names(input_names);
            const auto output_names = type->getDeviceNames(false);
            output_index = output_names.indexOf(open_name);
            if (output_index < 0)
                output_index = output_names.indexOf(setup.outputDeviceName);
            outputs = names.display_names(output_names);
        }
        // Without an open device the pickers offer the devices but show none.
        if (device == nullptr)
            input_index = output_index = -1;
    }
    input_box.items(inputs);
    show_choice(input_box, input_index);
    output_box.items(outputs);
    show_choice(output_box, output_index);

    input_terminals->refresh();
    output_terminals->refresh();
    engine_body->lay_out();
    input_body->lay_out();
    output_body->lay_out();
    lay_out();
    refreshed();
}

bool audio_preferences::on_output_device_changed(const std::string& display)
{
    return change_device_(display, false);
}

bool audio_preferences::on_input_device_changed(const std::string& display)
{
    return change_device_(display, true);
}

bool audio_preferences::change_device_(const std::string& display, bool input)
{
    Audio::Context* engine = app().engine();
    if (engine == nullptr)
        return false;
    auto& dm = engine->deviceManager;
    const auto before = dm.getAudioDeviceSetup();
    auto* type = dm.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return false;
    type->scanForDevices();
    const auto devices = type->getDeviceNames(input);
    const auto picked = device_display_names().device_named(devices, display);
    if (!picked)
        return false;
    const juce::String name = juce::String::fromUTF8(picked->c_str());
    if (name == (input ? before.inputDeviceName : before.outputDeviceName))
        return false;

    auto wanted = before;
    (input ? wanted.inputDeviceName : wanted.outputDeviceName) = name;
    if (!type->hasSeparateInputsAndOutputs())
        wanted.inputDeviceName = wanted.outputDeviceName = name;
    Application::settings::save_string(Utility::settings_keys::preferredAudioDevice, *picked);

    bool result = true;
    const juce::String type_name = type->getTypeName();
    try
    {
        in_transaction([&] {
            (input ? wanted.useDefaultInputChannels : wanted.useDefaultOutputChannels) = true;
            const auto opens = [&](const juce::AudioDeviceManager::AudioDeviceSetup& setup) {
                dm.setCurrentAudioDeviceType(type_name, true);
                dm.setAudioDeviceSetup(setup, true);
                auto* now = dm.getCurrentAudioDevice();
                return now != nullptr && !now->getOutputChannelNames().isEmpty();
            };
            juce::AudioDeviceManager::AudioDeviceSetup by_input, by_output;
            by_input.inputDeviceName = name;
            by_output.outputDeviceName = name;
            const bool opened = opens(wanted) || (input && opens(by_input)) || opens(by_output);
            if (opened)
                return;
            result = false;
            if (opens(before))
                return;
            dm.initialise(256, 256, nullptr, true);
            if (dm.getCurrentAudioDevice() == nullptr)
                throw std::runtime_error(no_device_message);
        });
    }
    catch (const std::exception& error)
    {
        // The transaction has rebuilt the hardware side; the application runs on.
        report(error.what());
        result = false;
    }
    refresh();
    return result;
}

bool audio_preferences::on_sample_rate(int index)
{
    return change_setup_(index, true);
}

bool audio_preferences::on_buffer_size(int index)
{
    return change_setup_(index, false);
}

bool audio_preferences::change_setup_(int index, bool rate)
{
    Audio::Context* engine = app().engine();
    juce::AudioIODevice* device = engine != nullptr ? engine->deviceManager.getCurrentAudioDevice() : nullptr;
    if (device == nullptr)
        return false;
    auto& dm = engine->deviceManager;
    const auto before = dm.getAudioDeviceSetup();
    auto wanted = before;
    const auto rates = device->getAvailableSampleRates();
    const auto sizes = device->getAvailableBufferSizes();
    // An index past the offers has no item to show.
    if (index < 0 || index >= (rate ? rates.size() : sizes.size()))
        return false;
    if (rate)
        wanted.sampleRate = rates[index];
    else
        wanted.bufferSize = sizes[index];

    bool refused = false;
    try
    {
        in_transaction([&] {
            refused = dm.setAudioDeviceSetup(wanted, true).isNotEmpty();
            if (refused)
                dm.setAudioDeviceSetup(before, true);
        });
    }
    catch (const std::runtime_error& error)
    {
        // The change stood, but the rebuilt hardware side has a problem to tell.
        report(error.what());
    }
    catch (const std::exception&)
    {
        report(rate ? "Error changing sample rate." : "Error changing buffer size.");
    }
    auto* now = dm.getCurrentAudioDevice();
    const bool runs_it = now != nullptr
                         && (rate ? now->getCurrentSampleRate() == wanted.sampleRate
                                  : now->getCurrentBufferSizeSamples() == wanted.bufferSize);
    if (runs_it && rate)
        Audio::Transport::defSampleRate = now->getCurrentSampleRate();
    if (!runs_it)
        stage_ptr->flash_message(rate ? "Could not change sample rate" : "Could not change buffer size",
                                       refusal_color);
    refresh();
    return runs_it;
}

void audio_preferences::play_test_tone()
{
    if (Audio::Context* engine = app().engine())
        engine->deviceManager.playTestSound();
}

} // namespace views
