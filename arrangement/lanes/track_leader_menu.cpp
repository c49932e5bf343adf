// The track header's options menu, the delete question and the header drag
// that reorders tracks live or, with Shift at the release, drops a copy.
#include "arrangement/lanes/track_leader.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/lane_order.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "arrangement/user_questions.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "model/loop.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/image_node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>
#include <cmath>

namespace event_surface {

namespace {

constexpr double ghost_z = 1e10;
constexpr double ghost_alpha = 0.6;

kiv::color faded(kiv::color c)
{
    return c.with_alpha(static_cast<std::uint8_t>(std::lround(c.alpha() * ghost_alpha)));
}

/// "Lock" while some record loop of the track is unlocked, else "Unlock".
bool some_record_loop_unlocked(Audio::Track& track)
{
    Score::RegionSequence::Locker locker(track.regions);
    for (const auto& region : locker.elements())
        if (region->regionType() == Score::Region::RecordLoop)
            if (const auto* loop = dynamic_cast<const Score::Loop*>(region.get()); loop != nullptr && !loop->locked.load())
                return true;
    return false;
}

/// The lane row under a window y: the number of lanes whose window rectangle
/// ends above it (0 above the first lane, the lane count below the last).
double drop_row(const surface_node& surface, double y)
{
    int row = 0;
    for (const track_node* l : surface.lanes())
    {
        const auto r = l->local_to_global(l->bounds());
        if (y < std::max(r.y, r.y + r.h))
            break;
        ++row;
    }
    return row;
}

} // namespace

std::vector<kiv::menu_item_t> track_leader::options_menu()
{
    std::vector<kiv::menu_item_t> items;
    Audio::Track& track = lane->track;
    const auto type = track.trackType();
    if (type != Audio::Track::command && type != Audio::Track::control)
    {
        const bool derived = track.derived();
        items.emplace_back("Hover Auditioning", "", std::monostate {}, kiv::integer_action([this](int) {
            lane->surface().edit_mode(surface_node::select);
            Audio::Track& t = lane->track;
            t.hoverAudition = !t.hoverAudition;
            audition_button->visible = !t.hoverAudition;
            if (!t.hoverAudition)
            {
                hover_audition_off_image->visible = false;
                hover_audition_on_image->visible = false;
                return;
            }
            // From now on the surface's hovered lane drives the flag; the open panel's lane starts heard.
            if (auto* view = lane->view(); view != nullptr && view->open_panel_index == lane_index())
                set_audition_(true);
        }), !derived, derived || track.hoverAudition);
        const std::string verb = some_record_loop_unlocked(track) ? "Lock" : "Unlock";
        items.emplace_back(verb + " Performances", "", std::monostate {}, kiv::integer_action([this](int) {
            lane->surface().edit_mode(surface_node::select);
            lane->toggle_lock();
        }));
        items.push_back(kiv::menu_separator);
    }
    items.emplace_back("Duplicate Track", "", std::monostate {}, kiv::integer_action([this](int) {
        surface_node& surface = lane->surface();
        surface.edit_mode(surface_node::select);
        const int source = lane_index();
        const bool soloed = lane->track.solo.load();
        track_node& copy = surface.copy_track_node(lane->track);
        // Directly below its source; the copy of a soloed track is soloed too.
        surface.move_track_node(copy.track, source + 1);
        if (auto* view = surface.view(); view != nullptr && soloed)
            view->solo.toggle(copy.track, view->document());
    }));
    items.emplace_back("Delete Track", "", std::monostate {}, kiv::integer_action([this](int) {
        surface_node& surface = lane->surface();
        surface.edit_mode(surface_node::select);
        const auto answer = ask_user(*stage_ptr, "Delete Track",
                                     "Are you sure you want to delete \"" + lane->track.name()
                                         + "\"? This action cannot be undone!",
                                     kiv::alert_style::warning, { "Delete Track", "Cancel" });
        // Any answer but the first button (Escape included) keeps the track.
        if (answer == 0)
            surface.delete_track(*lane);
    }));
    return items;
}

void track_leader::popup_options_menu(const kiv::tpoint<double>& at)
{
    (void)stage_ptr->popup_menu(at, options_menu());
}

void track_leader::drag_(const kiv::event& e)
{
    const auto phase = e.phase;
    if (phase != kiv::event_phase::began && phase != kiv::event_phase::changed && phase != kiv::event_phase::ended)
        return;
    surface_node& surface = lane->surface();
    const int lanes = int(surface.lanes().size());
    if (lanes < 2)
        return;
    e.handled = true;
    const int index = lane_index();
    const int target = header_drag_target(drop_row(surface, e.position.y), index, lanes);
    const bool shift = (e.modifiers & kiv::modifier::shift) != 0;
    const auto window = lane->local_to_global(stored_bounds);

    if (phase == kiv::event_phase::began)
    {
        // A ghost of a drag that never ended goes first.
        drop_ghost_();
        grab_offset = { window.x - e.position.x, window.y - e.position.y };
        auto& ghost = stage_ptr->root()->add_child<kiv::node>();
        ghost.z_index(ghost_z);
        ghost.corner_radius = corner_radius;
        ghost.fill_color = faded(fill_color);
        ghost.border_color = faded(border_color);
        ghost.border_width = 1;
        ghost.transform_mode = kiv::transform_mode::absolute;
        ghost.interactive_flag = false;
        auto& text = ghost.add_child<kiv::text_node>();
        text.text(name_label->text_value, false);
        text.keep_start_visible = true;
        text.transform_mode = kiv::transform_mode::relative;
        const auto label = name_label->bounds();
        text.set_bounds({ label.x - window.x, label.y - window.y, label.w, label.h });
        auto& icon = ghost.add_child<kiv::image_node>(type_icon->picture());
        icon.transform_mode = kiv::transform_mode::relative;
        icon.scale_mode = kiv::image_node::stretch;
        const auto r = type_icon->bounds();
        icon.set_bounds({ r.x - window.x, r.y - window.y, r.w, r.h });
        ghost_ = ghost.weak_from_this();
        return;
    }
    if (phase == kiv::event_phase::changed)
    {
        if (auto ghost = ghost_.lock(); ghost != nullptr && std::isfinite(grab_offset.x))
            ghost->set_bounds({ e.position.x + grab_offset.x, e.position.y + grab_offset.y, window.w, window.h });
        if (!shift)
            surface.move_track_node(lane->track, target);
        return;
    }
    // Ended.
    if (shift)
    {
        track_node& copy = surface.copy_track_node(lane->track);
        surface.move_track_node(copy.track, target);
    }
    else
        surface.move_track_node(lane->track, target);
    drop_ghost_();
}

void track_leader::drop_ghost_()
{
    if (auto ghost = ghost_.lock(); ghost != nullptr && ghost->parent != nullptr)
        ghost->parent->remove_child(ghost.get());
    ghost_.reset();
}

} // namespace event_surface
