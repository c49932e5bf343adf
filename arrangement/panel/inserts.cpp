// The insert sections of a track panel: "FX" with its add button and the
// list's Cut and Paste, and on instrument tracks the "Instrument" section
// whose one row is the chain's first insert.
#include "arrangement/arrangement_view.h"
#include "arrangement/insert_clipboard.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/insert_row.h"
#include "arrangement/panel/lookup.h"
#include "arrangement/panel/plugin_filters.h"
#include "arrangement/panel/plugin_menu.h"
#include "arrangement/panel/section.h"
#include "arrangement/panel/track_panel_body.h"
#include "audio/channel.h"
#include "audio/context.h"
#include "audio/insert.h"
#include "audio/track.h"
#include "base/dispatch.h"
#include "ui_toolkit/clipboard.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"

namespace event_surface {

namespace {

std::vector<kiv::trect<double>> window_rects_of(const list_box& list)
{
    std::vector<kiv::trect<double>> rows;
    for (const auto& row : list.children)
        rows.push_back(row->local_to_global(row->bounds()));
    return rows;
}

const Audio::Context* engine_of(const Audio::Track& track)
{
    return track.channel() != nullptr ? &track.channel()->context : nullptr;
}

} // namespace

void track_panel::impl_t::make_fx_section()
{
    const kiv::color c(track->color.load());
    auto& section = content().add_child<labeled_section>("FX", c);
    auto& list = section.inner->add_child<list_box>();
    (void)list;
    auto& add = section.add_button();
    add.apply_look(kiv::text_button::normal);
    add.on_click = [this, &add] {
        const auto r = add.local_to_global(add.bounds());
        track_node* l = lane;
        stage_ptr->popup_menu(
            { std::min(r.x, r.x + r.w), std::max(r.y, r.y + r.h) },
            make_add_fx_menu(*stage_ptr,
                             [v = view, id = track->id()](int plugin) {
                                 // Appending rebuilds the panel that holds this menu: later, by the track's id.
                                 ns::async_queue(ns::main_queue(), [v, id, plugin] {
                                     if (track_node* found = lane_of_track(v, id))
                                         found->append_insert(plugin);
                                 });
                             },
                             add_filter_for_track_type(track->trackType()), track->channel()->context));
        (void)l;
    };
    effects_section = &section;
}

void track_panel::impl_t::make_instrument_section()
{
    auto& section = content().add_child<labeled_section>("Instrument", kiv::color(track->color.load()));
    section.hide_add_button();
    instrument_section = &section;
}

list_box* track_panel::impl_t::fx_list() const
{
    auto* section = dynamic_cast<labeled_section*>(effects_section);
    if (section == nullptr || section->inner->children.empty())
        return nullptr;
    return dynamic_cast<list_box*>(section->inner->children.front().get());
}

void track_panel::impl_t::sync_inserts()
{
    list_box* list = fx_list();
    if (list == nullptr || view == nullptr || (track->trackType() == Audio::Track::instrument && instrument_section == nullptr))
        return;
    const kiv::color c(track->color.load());
    list->menu_items.emplace_back("Cut", "x", kiv::menu_icon_t {}, kiv::plain_action([this] { cut_at_pointer_(); }));
    list->menu_items.emplace_back("Paste", "v", kiv::menu_icon_t {}, kiv::plain_action([this] { paste_at_pointer_(); }));
    list->mouse_down = [list](const kiv::event& e) {
        e.handled = true;
        if (e.button == 1)
        {
            const auto r = list->local_to_global(list->bounds());
            list->stage_ptr->popup_menu({ std::min(r.x, r.x + r.w), std::min(r.y, r.y + r.h) }, list->menu());
        }
    };

    auto* channel = track->channel();
    if (channel == nullptr || channel->inserts.empty())
        return;
    const int o = fx_offset();
    if (track->trackType() == Audio::Track::instrument)
    {
        auto& holder = *static_cast<labeled_section*>(instrument_section)->inner;
        if (!holder.children.empty())
            holder.remove_child(holder.children.front().get());
        auto& first = channel->inserts[0];
        auto& row = holder.add_child<fx_list_item>(first, c, *view, *track, first.name(), accepts_for_instrument_replace);
        row.delete_button->visible = false;
        row.delete_button->interactive_flag = false;
        row.transform_mode = kiv::transform_mode::relative;
        row.set_bounds({ 0, 5, holder.stored_bounds.w, 30 });
    }
    for (std::size_t slot = static_cast<std::size_t>(o); slot < channel->inserts.size(); ++slot)
    {
        auto& insert = channel->inserts[slot];
        juce::PluginDescription description = insert.description;
        if (auto* instance = dynamic_cast<juce::AudioPluginInstance*>(insert.nativeResource()))
            instance->fillInPluginDescription(description);
        auto& row = list->add_child<fx_list_item>(insert, c, *view, *track, description.name.toStdString(),
                                                  accepts_for_effect_replace);
        row.transform_mode = kiv::transform_mode::relative;
        list->lay_out();
        row.delete_button->apply_look(kiv::text_button::normal);
    }
}

void track_panel::impl_t::cut_at_pointer_()
{
    list_box* list = fx_list();
    if (list == nullptr)
        return;
    const int r = row_at(window_rects_of(*list), stage_ptr->last_pointer_position());
    if (r < 0)
        return;
    auto& row = static_cast<fx_list_item&>(*list->children[static_cast<std::size_t>(r)]);
    kiv::stage& stage = *stage_ptr;
    arrangement_view& v = *view;
    Audio::Track& t = *track;
    const int slot = r + fx_offset();
    const std::string name = row.copy_to_clipboard();
    if (name.empty())
    {
        // Nothing was copied: erasing would lose the insert and the state it keeps for its plug-in.
        stage.flash_message(nothing_to_copy_message, nothing_to_copy_color);
        return;
    }
    // Erasing rebuilds this panel: nothing of it is used after.
    v.erase_insert(t, slot);
    stage.flash_message("Cut " + name, kiv::colors::vantor_blue);
}

void track_panel::impl_t::paste_at_pointer_()
{
    list_box* list = fx_list();
    if (list == nullptr || track->channel() == nullptr)
        return;
    const int slot = list_paste_slot(window_rects_of(*list), stage_ptr->last_pointer_position(), fx_offset());
    const auto [type, data] = stage_ptr->clipboard_contents(kiv::clipboard_type::general);
    paste_insert(*track, slot, type, data);
}

void track_panel::impl_t::paste_insert(Audio::Track& target, int slot, const std::string& type,
                                       const nlohmann::json& data)
{
    const Audio::Context* engine = engine_of(target);
    if (engine == nullptr || view == nullptr)
        return;
    kiv::stage& stage = *stage_ptr;
    arrangement_view& v = *view;
    const auto reading = read_insert_payload(type, data, engine->knownPlugins.getTypes(), engine->customPlugins.descriptions);
    event_surface::paste_insert(stage, *target.channel(), slot, reading,
                                [&v, &target](int at, int id) { v.insert_insert(target, at, id); });
}

void replace_slot_zero_from_clipboard(kiv::stage& stage, arrangement_view& view, Audio::Track& track)
{
    auto* channel = track.channel();
    if (channel == nullptr || channel->inserts.empty())
        return;
    const auto reading = read_insert_clipboard(stage, channel->context);
    if (reading.kind == payload_kind::other)
        return;
    bool fits = false;
    if (reading.kind == payload_kind::accepted)
    {
        try
        {
            fits = channel->can_emplace_insert(0, reading.insert.plugin_id, true);
        }
        catch (const std::exception&)
        {
            fits = false;
        }
    }
    if (!fits)
    {
        stage.flash_message(wrong_plugin_type_message, wrong_plugin_type_color);
        return;
    }
    view.erase_insert(track, 0);
    paste_insert(stage, *channel, 0, reading, [&view, &track](int at, int id) { view.insert_insert(track, at, id); });
}

} // namespace event_surface
