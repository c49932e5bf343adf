// Dragging the selection: lifting (or copying) its content, laying it down
// under the pointer at every move, and recording the whole drag as one step.
#include "application/document.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/selection_area.h"
#include "arrangement/surface/surface_camera.h"
#include "arrangement/surface/surface_node.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <cmath>

namespace event_surface {
namespace {

/// Modifier bits of which any, held as the drag begins, makes it copy: every
/// modifier but the numeric-pad bit.
constexpr std::uint32_t copy_modifiers = 0xDF0000;

std::string label_suffix(int mode)
{
    return mode == SelectionArea::rectangle_mode ? " selection area" : " selected items";
}

} // namespace

double dragged_left_edge(double x0, double d, double step, bool snap) noexcept
{
    if (!snap || !(step > 0))
        return x0 + d;
    const auto k = static_cast<long long>(d / (step / 2));
    const auto q = k / 2;
    if (k % 2 == 0)
        return x0 + static_cast<double>(q) * step;
    const auto t = static_cast<long long>(x0 / step);
    return static_cast<double>(q + t) * step + (d > 0 ? step : 0.0);
}

bool drag_copies(std::uint32_t modifiers) noexcept
{
    return (modifiers & copy_modifiers) != 0;
}

void SelectionArea::drag_selection_area_begin(const kiv::event& e)
{
    if (e.phase != kiv::event_phase::began)
        return;
    auto& surface_ref = surface();
    const auto r = selected_rect();
    drag_state = dragging;
    drag_origin = surface_ref.global_to_local(e.position);
    drag_pointer = e.position;
    drag_source = r;
    drag_target = {};
    select_all_step = 0;
    drag_updated = false;
    drag_group = kiv::undo_group_t(*stage_ptr, "Drag" + label_suffix(mode));
    caret_before = { surface_ref.caret_lane(), surface_ref.caret_beat() };
    song_end_before = surface_ref.document().endBeats.load();
    before = snap_tracks(surface_ref.lanes());
    drag_copies = event_surface::drag_copies(e.modifiers);
    const bool was_editing = editing;
    editing = true;
    dragged_regions = drag_copies ? copy_() : cut_(true);
    editing = was_editing;
    lifted = snap_tracks(surface_ref.lanes());
}

void SelectionArea::drag_selection_area_update(const kiv::event& e)
{
    if (drag_state != dragging)
        return;
    auto& surface_ref = surface();
    auto& song = surface_ref.document();
    const auto [x0, y0, w, h] = drag_source;
    drag_pointer = e.position;
    const double s = fine_grid_step(surface_ref.time_signature(), { 1, 8 }, surface_ref.grid_level());
    const auto p = surface_ref.global_to_local(e.position);
    const double d = p.x - drag_origin.x;
    const double lane_offset = std::floor(p.y) - std::floor(drag_origin.y);
    const double lanes = static_cast<double>(surface_ref.lanes().size());
    const double y = std::clamp(y0 + lane_offset, 0.0, std::max(0.0, lanes - h));
    const double x = std::max(dragged_left_edge(x0, d, s, surface_ref.snap_to_grid()), song.startBeats.load());
    const kiv::trect<double> target { x, y, w, h };
    if (drag_updated && target == drag_target)
        return;
    lay_down(target);
}

void SelectionArea::lay_down(const kiv::trect<double>& target)
{
    auto& surface_ref = surface();
    drag_target = target;
    drag_updated = true;
    const bool was_editing = editing;
    editing = true;
    restore_snapshot(lifted, surface_ref.lanes());
    set_bounds(target);
    paste_(dragged_regions, false, { static_cast<int>(std::round(target.y)), target.x });
    const double start = surface_ref.document().startBeats.load();
    for (auto* lane : surface_ref.lanes())
        unassign_free_standing_play_loops(*lane, start);
    for (auto* lane : surface_ref.lanes())
        lane->calculate_note_ranges();
    editing = was_editing;
}

void SelectionArea::drag_selection_area_end(const kiv::event&)
{
    if (drag_state != dragging)
        return;
    auto& surface_ref = surface();
    // A move that never reached an update has its content off the lanes: it goes back where it came from.
    if (!drag_updated && !drag_copies && !dragged_regions.empty())
        lay_down(drag_source);
    drag_state = idle;
    lifted = {};
    dragged_regions.clear();
    hide();
    clear_();
    const std::string label = label_suffix(mode);
    auto after = snap_tracks(surface_ref.lanes());
    const lane_beat_t caret_after { surface_ref.caret_lane(), surface_ref.caret_beat() };
    const double end_after = surface_ref.document().endBeats.load();
    stage_ptr->perform_undo_action(label, apply_state(caret_after, std::move(after), end_after),
                                   apply_state(caret_before, std::move(before), song_end_before), false);
    before = {};
    drag_group.commit();
}

} // namespace event_surface
