// The panel's header: the track's name in an editable label, renamed as one
// undoable step, and the bands and outline drawn in the track's colour when
// the track is audible and highlighted while the user points at its lane.
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/lookup.h"
#include "arrangement/panel/name_band.h"
#include "arrangement/panel/track_panel_body.h"
#include "audio/channel_strip_processor.h"
#include "audio/track.h"
#include "base/dispatch.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>

namespace event_surface {

void track_panel::impl_t::make_label_section()
{
    render_passes([this](kiv::dyn_arena& arena) { return name_band_passes(arena, frame_look_()); });

    auto& holder = add_child<kiv::node>();
    holder.transform_mode = kiv::transform_mode::relative;
    holder.fill_color = kiv::colors::transparent;
    auto& label = holder.add_child<kiv::text_node>();
    label.transform_mode = kiv::transform_mode::relative;
    label.editable = true;
    label.fill_color = kiv::colors::transparent;
    label.border_width = 0;
    label.corner_radius = 0;
    label.font_size = 16;
    label.keep_start_visible = true;
    label.color = kiv::color(0xff000000u);
    label.min_size = label.preferred_size = label.max_size = kiv::tsize<double> { 225, 30 };
    label.kiv::node::bounds_changed = [](kiv::node& n) {
        if (n.parent != nullptr)
            n.parent->stored_bounds = n.stored_bounds;
    };
    label.set_bounds({ 0, 10, 225, 30 });
    label.text(track->name(), true);

    kiv::stage* stage = stage_ptr;
    arrangement_view* v = view;
    Audio::Track* t = track;
    label.on_text_changed = [stage, v, t, &label] {
        const std::string renamed = label.text_value;
        const std::string previous = t->name();
        if (renamed.empty())
        {
            label.text(previous, false);
            return;
        }
        const bool previous_by_user = t->manualName;
        // The rename rebuilds this panel, label and all, so it runs later; and the
        // steps outlive the lane, so they find it by its track's id each time.
        const auto rename = [v, id = t->id()](std::string name, bool by_user) {
            ns::async_queue(ns::main_queue(), [v, id, name = std::move(name), by_user] {
                if (track_node* l = lane_of_track(v, id))
                    l->name(name, by_user);
            });
        };
        stage->perform_undo_action(
            "change track name", [rename, renamed] { rename(renamed, true); },
            [rename, previous, previous_by_user] { rename(previous, previous_by_user); }, true);
    };
    name_text = &label;
}

name_band_look track_panel::impl_t::frame_look_()
{
    const kiv::node& header = lane->header();
    const auto* channel_strip = track->strip();
    const bool audible = channel_strip != nullptr && channel_strip->audible();
    const auto& over = stage_ptr->mouse_over_nodes();
    const bool pointed = std::find(over.begin(), over.end(), lane) != over.end()
                         || (name_text != nullptr && stage_ptr->hover_node() == name_text);
    name_band_look look = name_band_colors(kiv::color(track->color.load()), header.fill_color, header.border_color,
                                           audible, pointed);
    // The frame's outline follows the same states as the bands.
    border_color = look.border;
    look.body = local_to_global(bounds());
    const auto shell = parent->local_to_global(parent->bounds());
    look.bottom = std::max(shell.y, shell.y + shell.h);
    look.border_width = border_width;
    return look;
}

} // namespace event_surface
