#include "views/terminals.h"

#include "application/application.h"
#include "audio/context.h"
#include "audio/midi_ports.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/terminal_names.h"
#include "ui_toolkit/checkbox.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"
#include "views/preference_button.h"
#include "views/view_colors.h"

#include <algorithm>

namespace views {

namespace {

Application::Application::PImpl& app()
{
    return Application::Application::get().pimpl();
}

/// Runs the patch bay's device-change transaction with no change, so that it
/// builds its terminals again with the stored names and switches.
void rebuild_hardware_terminals()
{
    if (auto* patchbay = app().patchbay())
        patchbay->apply_audio_changes([] {});
}

} // namespace

void forget_hardware_choices(const std::vector<std::string>& names)
{
    for (const auto& name : names)
    {
        // An entry back at its defaults goes.
        Audio::Patchbay::userOverride(name, name);
        Audio::Patchbay::userOverride(name, true);
    }
}

// -- hw_terminal_row ----------------------------------------------------------

hw_terminal_row::hw_terminal_row(kiv::stage& stage, kiv::node* parent, terminals_t& owner, int row_index,
                                 int first_channel, const std::string& name, bool enabled, Audio::CableType kind)
    : kiv::node(stage, parent), terminals(owner), index(row_index), channel(first_channel), type(kind)
{
    transform_mode = kiv::transform_mode::relative;
    switch_ = &kiv::add_check_button(*this, [this](bool on) { terminals.toggled(*this, on); });
    // Setting the stored state tells the toggle action, which records nothing for it.
    switch_->active(enabled);
    name_ = &add_child<kiv::text_node>();
    name_->transform_mode = kiv::transform_mode::relative;
    name_->alignment = 1;
    name_->keep_start_visible = true;
    name_->color = tc;
    name_->editable = true;
    name_->text(name, false);
    name_->on_text_changed = [this] { terminals.renamed(*this, name_->text_value); };
    fill_color = stripe_();
    set_bounds({ 0, 0, 150, 25 });
}

hw_terminal_row::~hw_terminal_row() = default;

kiv::color hw_terminal_row::stripe_() const noexcept
{
    return index % 2 == 1 ? odd_row_fill.with_alpha(0x1a) : kiv::colors::transparent;
}

void hw_terminal_row::set_bounds(const kiv::trect<double>& r) noexcept
{
    kiv::node::set_bounds(r);
    for (int s = 0; s < 4; ++s)
        switch_->label(s).set_bounds({ 7, 0, 28, r.h });
    switch_->set_bounds({ 7, 0, 28, r.h });
    name_->set_bounds({ 35, 0, std::max(r.w + 7, 7.0) - 35, r.h });
}

void hw_terminal_row::on_mouse_enter(const kiv::event& e)
{
    fill_color = kiv::colors::vantor_blue.with_alpha(0x1a);
    e.handled = true;
}

void hw_terminal_row::on_mouse_exit(const kiv::event& e)
{
    fill_color = stripe_();
    e.handled = true;
}

// -- terminals_t --------------------------------------------------------------

terminals_t::terminals_t(kiv::stage& stage, kiv::node* parent, bool audio_terminals, bool inputs)
    : kiv::name_value_field<kiv::node>(stage, parent, "Terminals"), audio(audio_terminals), input(inputs)
{
    label().set_bounds({ 0, 0, 110, 20 });
    list = &value().add_child<kiv::list_box<hw_terminal_row>>();
    auto& scroller = list->scroller();
    scroller.enable_horizontal(false);
    // The page behind does not scroll with the list.
    scroller.capture_scroll = true;
    buttons = &value().add_child<kiv::node>();
    buttons->transform_mode = kiv::transform_mode::relative;
    const auto add_button = [this](const char* text, double x) {
        auto& button = buttons->add_child<kiv::text_button>();
        button.transform_mode = kiv::transform_mode::relative;
        button.label = text;
        dress_preference_button(button);
        button.set_bounds({ x, 0, 70, 25 });
        return &button;
    };
    restore_button = add_button("Restore", 0);
    restore_button->on_click = [this] { restore(); };
    apply_button = add_button("Apply", 75);
    apply_button->on_click = [this] { apply(); };
}

terminals_t::~terminals_t() = default;

void terminals_t::set_bounds(const kiv::trect<double>& r) noexcept
{
    kiv::node::set_bounds(r);
    list->set_bounds({ 0, 25, r.w, r.h - 55 });
    const auto deep = value().deep_bounds();
    value().set_bounds({ value_x, 0, r.w, deep.h });
    buttons->set_bounds({ 0, r.h - 25, r.w, 25 });
}

std::string terminals_t::hardware_name(const hw_terminal_row& row) const
{
    return hardware_name(row.channel, row.type);
}

std::string terminals_t::hardware_name(int channel, Audio::CableType type) const
{
    Audio::Context* engine = app().engine();
    if (engine == nullptr)
        return {};
    if (!audio)
        return Audio::patchbayTermName(channel, Audio::CableType::midi, Audio::Terminal::midi, input, channel, *engine);
    // The patch bay names each pair by its position among the pairs, which
    // makes the first output pair "Master"; the row's own index counts the
    // mono rows before it.
    const int position = type == Audio::CableType::stereo ? channel / 2 : channel;
    return Audio::patchbayTermName(position, type, Audio::Terminal::audio, input, channel, *engine);
}

void terminals_t::refresh()
{
    auto& rows = list->rows();
    while (!rows.children.empty())
        rows.remove_child(rows.children.back().get());
    Audio::Context* engine = app().engine();
    if (engine == nullptr)
        return;
    struct planned
    {
        int index, channel;
        Audio::CableType type;
    };
    std::vector<planned> plan;
    if (audio)
    {
        // Without an open device the list stays empty.
        if (auto* device = engine->deviceManager.getCurrentAudioDevice())
        {
            const int n = (input ? device->getInputChannelNames() : device->getOutputChannelNames()).size();
            for (int j = 0; j < n; ++j)
                plan.push_back({ j, j, Audio::CableType::mono });
            for (int k = 0; 2 * k < n; ++k)
                plan.push_back({ n + k, 2 * k, Audio::CableType::stereo });
        }
    }
    else
    {
        auto& ports = Audio::MidiPorts::current();
        const int count = (input ? ports.inputs() : ports.outputs()).size();
        for (int j = 0; j < count; ++j)
            plan.push_back({ j, j, Audio::CableType::midi });
    }
    // Rows are read and written under one name, the patch bay's, so that
    // stored choices are found again.
    building_ = true;
    for (const auto& p : plan)
    {
        const auto stored = Audio::Patchbay::userOverride(hardware_name(p.channel, p.type));
        auto& row = list->add_row(*this, p.index, p.channel, stored.name, stored.enabled, p.type);
        row.set_bounds({ 0, 0, 150, 25 });
        list->set_bounds(list->bounds());
    }
    building_ = false;
}

void terminals_t::toggled(const hw_terminal_row& row, bool on)
{
    if (building_)
        return;
    const auto name = hardware_name(row);
    auto& changes = pending();
    const auto it = std::find_if(changes.begin(), changes.end(),
                                 [&](const audio_change& c) { return c.terminal_name == name && !c.is_rename; });
    if (it != changes.end())
        it->enabled = on;
    else if (on != Audio::Patchbay::userOverride(name).enabled)
        changes.push_back({ name, false, {}, on, row.channel, row.type });
}

void terminals_t::renamed(const hw_terminal_row& row, const std::string& text)
{
    if (building_)
        return;
    const auto name = hardware_name(row);
    auto& changes = pending();
    const auto it = std::find_if(changes.begin(), changes.end(),
                                 [&](const audio_change& c) { return c.terminal_name == name && c.is_rename; });
    if (it != changes.end())
        it->new_name = text;
    else if (text != Audio::Patchbay::userOverride(name).name)
        changes.push_back({ name, true, text, false, row.channel, row.type });
}

void terminals_t::apply()
{
    for (const auto& change : pending())
    {
        if (change.is_rename)
            Audio::Patchbay::userOverride(change.terminal_name, change.new_name);
        else
            Audio::Patchbay::userOverride(change.terminal_name, change.enabled);
    }
    rebuild_hardware_terminals();
    pending().clear();
    refresh();
}

void terminals_t::restore()
{
    pending().clear();
    // Every terminal of the list forgets its entry, also one switched off,
    // which the patch bay has no terminal for; a MIDI list clears both directions.
    std::vector<std::string> names;
    if (audio)
    {
        for (const auto& row : list->rows().children)
            names.push_back(hardware_name(static_cast<const hw_terminal_row&>(*row)));
    }
    else if (Audio::Context* engine = app().engine())
    {
        auto& ports = Audio::MidiPorts::current();
        for (const bool inputs : { true, false })
            for (int j = 0; j < (inputs ? ports.inputs() : ports.outputs()).size(); ++j)
                names.push_back(Audio::patchbayTermName(j, Audio::CableType::midi, Audio::Terminal::midi, inputs, j,
                                                        *engine));
    }
    forget_hardware_choices(names);
    if (auto* patchbay = app().patchbay())
    {
        if (!audio)
            patchbay->restoreMidiSettings();
        else if (input)
            patchbay->restoreInputSettings();
        else
            patchbay->restoreOutputSettings();
    }
    rebuild_hardware_terminals();
    refresh();
}

} // namespace views
