#include "arrangement/panel/insert_row.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/insert_clipboard.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/delete_button.h"
#include "arrangement/panel/glyphs.h"
#include "arrangement/panel/lookup.h"
#include "arrangement/panel/plugin_editor_window.h"
#include "arrangement/panel/plugin_menu.h"
#include "arrangement/panel/section.h"
#include "arrangement/panel/track_panel_body.h"
#include "arrangement/surface/surface_node.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/track.h"
#include "base/dispatch.h"
#include "model/guid.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"

#include <algorithm>

namespace event_surface {

namespace {

constexpr double radius = 10;

/// The slot of an insert in its channel, or -1.
int slot_of(const Audio::Track& track, const Audio::Insert& insert)
{
    const auto* channel = track.channel();
    if (channel == nullptr)
        return -1;
    for (std::size_t i = 0; i < channel->inserts.size(); ++i)
        if (&channel->inserts[i] == &insert)
            return static_cast<int>(i);
    return -1;
}

} // namespace

fx_list_item::fx_list_item(kiv::stage& stage, kiv::node* parent, Audio::Insert& i, kiv::color c, arrangement_view& v,
                           Audio::Track& t, std::string name, plugin_filter f)
    : panel_row(stage, parent), view(v), insert(i), track(t), color(c), filter(std::move(f)), track_name_(t.name())
{
    fill_color = kiv::colors::transparent;
    border_width = 0;

    menu_button = &add_child<kiv::text_button>();
    menu_button->transform_mode = kiv::transform_mode::relative;
    menu_button->icon(kiv::icon { glyph::menu });
    menu_button->font_size = 20;
    menu_button->border_width = 0;
    menu_button->fill_colors(kiv::colors::transparent, kiv::colors::transparent, kiv::colors::transparent);
    menu_button->border_colors(kiv::colors::transparent, kiv::colors::transparent, kiv::colors::transparent);
    menu_button->on_click = [this] { pop_up_menu_(); };

    name_label = &add_child<kiv::text_node>();
    name_label->transform_mode = kiv::transform_mode::relative;
    name_label->text(name, false);
    name_label->font_size = 11;
    name_label->alignment = 0;
    name_label->keep_start_visible = true;
    name_label->fill_color = kiv::colors::transparent;
    name_label->kiv::node::mouse_down = [this](const kiv::event& e) {
        e.handled = true;
        if (e.button == 1)
        {
            const auto r = menu_button->local_to_global(menu_button->bounds());
            // The menu's choice replaces this row's insert and rebuilds the panel: nothing of the row is used after.
            stage_ptr->popup_menu({ std::min(r.x, r.x + r.w), std::min(r.y, r.y + r.h) }, choose_effect_menu());
        }
    };
    name_label->kiv::node::mouse_click = [this](const kiv::event& e) {
        e.handled = true;
        if (e.button == 0)
            open_editor_();
    };

    power_toggle = &add_child<kiv::text_toggle_button>();
    power_toggle->transform_mode = kiv::transform_mode::relative;
    power_toggle->fill_color = kiv::colors::transparent;
    const kiv::color label_colors[4] = { kiv::colors::grey, kiv::pressed_shade(c), kiv::hover_shade(c), c };
    for (int s = 0; s < 4; ++s)
    {
        auto& label = power_toggle->label(s);
        label.font("Material Icons Regular");
        label.font_size = 14;
        label.text(glyph::text(glyph::power), false);
        label.alignment = 4;
        label.corner_radius = 6.5;
        label.fill_color = kiv::colors::transparent;
        label.color = label_colors[s];
    }
    power_toggle->set_active_silently(insert.enabled.load());
    power_toggle->switch_to(insert.enabled.load() ? 3 : 0);
    power_toggle->on_toggle = [this](bool on) { power(on); };

    delete_button = &add_delete_button(*this, c);
    delete_button->on_click = [this] { delete_later(); };

    corner_radius = radius;
    power(insert.enabled.load());
    stored_bounds = { stored_bounds.x, stored_bounds.y, 0, row_height };
}

fx_list_item::~fx_list_item() = default;

kiv::color fx_list_item::state_color_() const
{
    return power_toggle->active() ? color : kiv::colors::grey;
}

void fx_list_item::power(bool on)
{
    const kiv::color s = on ? color : kiv::colors::grey;
    menu_button->text_colors(s, kiv::hover_shade(s), kiv::pressed_shade(s));
    menu_button->text_by_state[kiv::text_button::active] = kiv::pressed_shade(s);
    menu_button->apply_look(menu_button->state);
    name_label->color = s;
    border_color = s;
    if (on != insert.enabled.load())
        insert.setEnabled(on);
}

void fx_list_item::set_bounds(const kiv::trect<double>& r) noexcept
{
    kiv::node::set_bounds(r);
    const double w = r.w;
    menu_button->set_bounds({ radius - 4, 0, 20, r.h });
    power_toggle->set_bounds({ w - 36 - radius, 4, 23, 23 });
    const double left = radius - 4 + 20;
    name_label->set_bounds({ left + 3, 0, (w - 36 - radius) - left, 29 });
    delete_button->set_bounds({ w - 13 - radius, 9, 13, 13 });
}

void fx_list_item::on_mouse_enter(const kiv::event& e)
{
    border_color = state_color_();
    panel_row::on_mouse_enter(e);
}

void fx_list_item::on_mouse_down(const kiv::event& e)
{
    e.handled = true;
}

void fx_list_item::on_drag_cancel(const kiv::event& e)
{
    if (parent != nullptr)
    {
        for (auto& sibling : parent->children)
        {
            sibling->visible = true;
            sibling->interactive_flag = true;
        }
        parent->set_bounds(parent->stored_bounds);
    }
    e.handled = true;
}

std::vector<kiv::menu_item_t> fx_list_item::menu()
{
    menu_items.clear();
    menu_items.emplace_back("Copy", "c", kiv::menu_icon_t {}, kiv::plain_action([this] {
        const std::string name = copy_to_clipboard();
        if (name.empty())
            stage_ptr->flash_message(nothing_to_copy_message, nothing_to_copy_color);
        else
            stage_ptr->flash_message("Copied " + name, kiv::colors::vantor_blue);
    }));
    if (dynamic_cast<list_box*>(parent) != nullptr)
        menu_items.emplace_back("Delete", "<del>", kiv::menu_icon_t {}, kiv::plain_action([this] { delete_later(); }));
    menu_items.emplace_back("Paste", "v", kiv::menu_icon_t {}, kiv::plain_action([this] {
        replace_slot_zero_from_clipboard(*stage_ptr, view, track);
    }));
    return menu_items;
}

std::vector<kiv::menu_item_t> fx_list_item::choose_effect_menu()
{
    return make_add_fx_menu(*stage_ptr, [this](int id) { replace_with_(id); }, filter, insert.context);
}

std::string fx_list_item::copy_to_clipboard() const
{
    int position = 0;
    if (parent != nullptr)
        for (std::size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].get() == this)
                position = static_cast<int>(i);
    return copy_insert_to_clipboard(*stage_ptr, insert, qv::guid::toString(track.id()), position);
}

void fx_list_item::delete_later()
{
    // Held by ids: the row is gone after the next rebuild, the insert maybe too.
    ns::async_queue(ns::main_queue(), [v = &view, track_id = track.id(), insert_id = insert.id()] {
        Audio::Track* t = track_of(*v, track_id);
        if (t == nullptr || t->channel() == nullptr)
            return;
        const auto& inserts = t->channel()->inserts;
        for (std::size_t i = 0; i < inserts.size(); ++i)
            if (inserts[i].id() == insert_id)
            {
                v->erase_insert(*t, static_cast<int>(i));
                return;
            }
    });
}

void fx_list_item::replace_with_(int plugin_id)
{
    const int slot = slot_of(track, insert);
    if (slot < 0)
        return;
    // The first call rebuilds the panel and this row with it: take what is needed now.
    arrangement_view& v = view;
    Audio::Track& t = track;
    const bool was_test_note = insert.description.name == "Test Note";
    track_node* l = lane_of_track(&v, t.id());
    v.erase_insert(t, slot);
    v.insert_insert(t, slot, plugin_id);
    if (was_test_note && !t.manualName && l != nullptr && t.channel() != nullptr
        && static_cast<std::size_t>(slot) < t.channel()->inserts.size())
        l->name(t.channel()->inserts[static_cast<std::size_t>(slot)].name(), true);
}

void fx_list_item::open_editor_()
{
    if (insert.enabled.load())
        plugin_editor_window::show_for_insert(insert, *stage_ptr, track_name_);
}

void fx_list_item::pop_up_menu_()
{
    std::vector<kiv::menu_item_t> items;
    if (parent != nullptr)
        items = parent->menu();
    for (auto& item : menu())
        items.push_back(std::move(item));
    items.push_back(kiv::menu_separator);
    items.emplace_back("Choose plugin", choose_effect_menu());
    const auto r = menu_button->local_to_global(menu_button->bounds());
    stage_ptr->popup_menu({ std::min(r.x, r.x + r.w), std::max(r.y, r.y + r.h) }, items);
}

} // namespace event_surface
