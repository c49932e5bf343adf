// Command and control tracks: the "Learn" button with its full-window prompt
// and the section of learned control sources, one row per source.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/panel/cable_menu.h"
#include "arrangement/panel/delete_button.h"
#include "arrangement/panel/lookup.h"
#include "arrangement/panel/midi_learn.h"
#include "arrangement/panel/row.h"
#include "arrangement/panel/section.h"
#include "arrangement/panel/track_panel_body.h"
#include "audio/automation_track_processor.h"
#include "audio/context.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "ui_toolkit/popup_background.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"

#include <iostream>
#include <mutex>

namespace event_surface {

namespace {

constexpr double radius = 10;

Audio::AutomationTrackProcessor* filter_owner(const Audio::Track& track)
{
    return dynamic_cast<Audio::AutomationTrackProcessor*>(track.processor());
}

/// The patch bay's MIDI inputs the prompt listens to: all but "All MIDI Inputs", the last.
std::vector<learn_input> learn_inputs(Audio::Patchbay& patchbay)
{
    std::vector<learn_input> inputs;
    auto& bay = patchbay.midiInputs;
    for (std::size_t i = 0; i + 1 < bay.size(); ++i)
        inputs.push_back({ &bay[i], bay[i].midiPort.get() });
    return inputs;
}

std::string source_name(const Audio::AutomationTrackProcessor::FilterEntry& entry)
{
    if (const auto* name = std::get_if<std::string>(&entry.terminal))
        return *name;
    const auto* terminal = std::get<Audio::Terminal*>(entry.terminal);
    if (terminal == nullptr)
        return {};
    return dynamic_cast<const Audio::Patchbay*>(terminal->owner()) != nullptr ? hardware_display_name(*terminal)
                                                                             : terminal->name();
}

} // namespace

/// One learned source: its input's name and its message, and a delete button.
class auto_c_list_item final : public panel_row
{
public:
    auto_c_list_item(kiv::stage& stage, kiv::node* parent, const std::string& text_value, kiv::color c,
                     kiv::color track_colour)
        : panel_row(stage, parent), colour(c)
    {
        corner_radius = radius;
        border_color = c;
        border_width = 0;
        fill_color = kiv::colors::transparent;
        stored_bounds = { 0, 0, 0, 28 };
        text = &add_child<kiv::text_node>();
        text->transform_mode = kiv::transform_mode::relative;
        text->text(text_value, false);
        text->font_size = 11;
        text->color = c;
        text->alignment = 0;
        text->keep_start_visible = true;
        text->fill_color = kiv::colors::transparent;
        const auto swallow = [](const kiv::event& e) { e.handled = true; };
        text->kiv::node::mouse_down = text->kiv::node::mouse_click = swallow;

        remove = &add_delete_button(*this, track_colour);
    }

    void set_bounds(const kiv::trect<double>& r) noexcept override
    {
        kiv::node::set_bounds(r);
        remove->set_bounds({ r.w - 13 - radius, 9, 13, 13 });
        text->set_bounds({ 0, 0, r.w - 13 - radius, r.h });
    }
    void on_mouse_down(const kiv::event& e) override { e.handled = true; }
    void on_mouse_drag(const kiv::event& e) override { e.handled = true; }

    kiv::color colour;
    kiv::text_node* text = nullptr;
    kiv::text_button* remove = nullptr;
};

void track_panel::impl_t::make_learn_button()
{
    const kiv::color t(track->color.load());
    const kiv::color c = kiv::hsva(t.hue(), 0.2, 0.7, 1.0);
    auto& b = content().add_child<kiv::text_button>();
    b.transform_mode = kiv::transform_mode::relative;
    b.label = "Learn";
    b.font("Ubuntu Bold");
    b.font_size = 14;
    b.corner_radius = 15;
    b.border_width = 1;
    b.fill_colors(kiv::colors::transparent, c.with_alpha(0x66), c);
    b.text_colors(c, kiv::colors::white, kiv::colors::black);
    b.text_by_state[kiv::text_button::active] = kiv::scaled_luminosity(c, 2.0 / 3.0);
    b.border_colors(c, c, kiv::colors::black);
    b.apply_look(kiv::text_button::normal);
    b.set_bounds({ 30, 0, 185, 30 });
    b.on_click = [this] { open_learn_prompt_(); };
    learn_button = &b;
}

void track_panel::impl_t::open_learn_prompt_()
{
    auto* processor = filter_owner(*track);
    auto* song = track->document();
    if (processor == nullptr || song == nullptr)
        return;
    const bool command = track->trackType() == Audio::Track::command;
    kiv::stage& stage = *stage_ptr;
    const auto size = stage.window_content_size();
    auto backdrop = stage.make_popup();
    backdrop->fill_color = kiv::colors::black.with_alpha(0x40);
    auto& box = backdrop->add_child<kiv::node>();
    box.transform_mode = kiv::transform_mode::absolute;
    box.fill_color = kiv::colors::black.with_alpha(0xCC);
    box.border_color = kiv::colors::vantor_blue;
    box.border_width = 1;
    box.corner_radius = 30;
    box.set_bounds({ 0.075 * size.w, 0.075 * size.h, 0.85 * size.w, 0.85 * size.h });
    learn_session session(song->engine.sequencer.sampleCount);
    const auto text_at = [&](const std::string& s, double font_size, kiv::trect<double> r) -> kiv::text_node& {
        auto& t = backdrop->add_child<kiv::text_node>();
        t.transform_mode = kiv::transform_mode::absolute;
        t.font("Ubuntu Regular");
        t.font_size = font_size;
        t.color = kiv::colors::vantor_blue;
        t.alignment = 4;
        t.fill_color = kiv::colors::transparent;
        t.text(s, false);
        t.set_bounds(r);
        return t;
    };
    const auto inner = kiv::trect<double> { box.stored_bounds.x + 20, box.stored_bounds.y + 20,
                                            box.stored_bounds.w - 40, box.stored_bounds.h - 40 };
    text_at(learn_prompt_text(command), 90, inner);
    text_at(learn_prompt_hint(command), 20, { inner.x, inner.y + 90, inner.w, inner.h });

    // The step holds the track, not this body: a device change may rebuild the panel meanwhile.
    std::weak_ptr<kiv::popup_background> weak = backdrop;
    backdrop->update = [weak, session, v = view, track_id = track->id()](kiv::node&) mutable {
        auto popup = weak.lock();
        Audio::Track* t = v != nullptr ? track_of(*v, track_id) : nullptr;
        if (!popup || t == nullptr || filter_owner(*t) == nullptr || t->document() == nullptr)
            return;
        const auto outcome = session.step(learn_inputs(t->document()->patchbay), *filter_owner(*t), std::cout);
        if (outcome == learn_session::outcome::waiting)
            return;
        // Replacing the update action destroys this one: nothing captured is used after.
        popup->update = [](kiv::node&) {};
        for (auto& child : popup->children)
            child->visible = false;
        popup->visible = false;
        popup->close();
        v->refresh_panel(*t);
    };
}

void track_panel::impl_t::make_auto_source_section()
{
    const bool command = track->trackType() == Audio::Track::command;
    const kiv::color t(track->color.load());
    auto& section = content().add_child<labeled_section>(command ? "Command Sources" : "Control Sources", t);
    section.hide_add_button();
    auto& list = section.inner->add_child<list_box>();
    sources_section = &section;
    auto* processor = filter_owner(*track);
    if (processor == nullptr)
        return;
    const auto entries = processor->filter();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const bool named_only = std::holds_alternative<std::string>(entry.terminal);
        auto& row = list.add_child<auto_c_list_item>(source_name(entry) + ": " + source_message_text(entry.message),
                                                     named_only ? kiv::colors::grey : t, t);
        row.transform_mode = kiv::transform_mode::relative;
        list.lay_out();
        row.remove->on_click = [this, &row, i] {
            row.visible = false;
            if (auto* owner = filter_owner(*track))
                owner->forget(i);
            // The refresh destroys this row and this action: the last step.
            static_cast<track_panel*>(parent)->refresh();
        };
    }
}

} // namespace event_surface
