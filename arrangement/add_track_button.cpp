#include "arrangement/add_track_button.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#if __has_include("arrangement/panel/plugin_menu.h")
#include "arrangement/panel/plugin_menu.h"
#define VYR_HAS_PLUGIN_MENU 1
#endif
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "audio/channel.h"
#include "audio/context.h"
#include "audio/insert.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <cmath>

namespace event_surface {

namespace {

/// Moves the last lane, just added, below lane `anchor` when that lane
/// existed before, and puts the caret on it.
void place_below(arrangement_view& view, const track_node& added, int anchor, int lanesBefore, double beat)
{
    if (static_cast<unsigned>(lanesBefore) > static_cast<unsigned>(anchor))
    {
        view.surface().move_track_node(added.track, anchor + 1);
        view.surface().caret(anchor + 1, beat);
    }
}

} // namespace

kiv::trect<double> add_track_button_bounds(double content_height)
{
    return { 94, static_cast<float>(content_height - 71.5), 60, 57 };
}

void add_track_below_caret(arrangement_view& view, Audio::Track::Type type)
{
    auto& surface = view.surface();
    const int lane = surface.caret_lane();
    const double beat = surface.caret_beat();
    const int lanes = static_cast<int>(surface.lanes().size());
    auto& added = view.create_track_ui(type);
    place_below(view, added, lane, lanes, beat);
}

void add_instrument_below_caret(arrangement_view& view, int plugin)
{
    auto& surface = view.surface();
    const int lanes = static_cast<int>(surface.lanes().size());
    const int lane = std::clamp(surface.caret_lane(), 0, std::max(lanes - 1, 0));
    const double beat = surface.caret_beat();
    auto& added = view.create_track_ui(Audio::Track::instrument);
    place_below(view, added, lane, lanes, beat);
    view.insert_insert(added.track, 0, plugin);
    if (auto* channel = added.track.channel(); channel != nullptr && channel->inserts.size() > 0)
        added.name(channel->inserts[0].description.name.toStdString(), false);
}

namespace {

std::vector<kiv::menu_item_t> instrument_menu(arrangement_view& view)
{
    const auto pick = [&view](int plugin) { add_instrument_below_caret(view, plugin); };
    const auto isInstrument = [](const juce::PluginDescription& d) { return d.isInstrument; };
#ifdef VYR_HAS_PLUGIN_MENU
    return make_add_fx_menu(*view.stage_ptr, pick, isInstrument);
#else
    // The built-in instruments, until the plug-in menu offers the known ones too.
    std::vector<kiv::menu_item_t> items;
    const auto& builtins = view.document().engine.customPlugins.descriptions;
    for (int i = 0; i < static_cast<int>(builtins.size()); ++i)
        if (isInstrument(builtins[std::size_t(i)]))
            items.emplace_back(builtins[std::size_t(i)].name.toStdString(), "",
                               kiv::menu_icon_t(view.stage_ptr->named_image("qv_icon")),
                               kiv::plain_action([pick, i] { pick(~i); }));
    return items;
#endif
}

} // namespace

void on_add_track(const kiv::tpoint<double>& point, arrangement_view& view)
{
    auto& stage = *view.stage_ptr;
    const auto icon = [&stage](const char* name) { return kiv::menu_icon_t(stage.named_image(name)); };
    const auto add = [&view](Audio::Track::Type type) {
        return [&view, type] { add_track_below_caret(view, type); };
    };
    std::vector<kiv::menu_item_t> items {
        kiv::menu_item_t("Audio", "", icon("track-type-icon-audio"), kiv::plain_action(add(Audio::Track::audio))),
        kiv::menu_item_t("Instrument", instrument_menu(view)),
        kiv::menu_item_t("MIDI", "", icon("track-type-icon-midi"), kiv::plain_action(add(Audio::Track::midi))),
        kiv::menu_item_t("Command", "", icon("track-type-icon-command"), kiv::plain_action(add(Audio::Track::command))),
        kiv::menu_item_t("Control", "", icon("track-type-icon-control"), kiv::plain_action(add(Audio::Track::control))),
    };
    items[1].icon = icon("track-type-icon-instrument");
    stage.popup_menu(point, items);
}

void create_add_track_button(kiv::node& view, surface_node& surface)
{
    auto& stage = *view.stage_ptr;
    auto& button = view.add_child<kiv::image_button>(stage.named_image("add"), stage.named_image("add-hover"),
                                                     stage.named_image("add-pressed"));
    button.z_index(12000);
    button.bounds([](kiv::node& n) { return add_track_button_bounds(n.stage_ptr->window_content_size().h); });
    button.on_click = [&button, &surface] {
        const auto r = button.local_to_global(button.bounds());
        const kiv::tpoint<double> corner { std::min(r.x, r.x + r.w), std::max(r.y, r.y + r.h) };
        if (auto* view = surface.view())
            on_add_track(corner, *view);
    };
    surface.add_track_button(button);
}

} // namespace event_surface
