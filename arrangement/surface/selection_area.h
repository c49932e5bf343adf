#pragma once
// What is selected on the lane canvas, and how it shows: either a list of
// region nodes (item mode) or a rectangle of beats × lanes drawn as a
// translucent box (rectangle mode, the nodes inside it selected along with
// it). A child of the surface, in the surface's coordinates. It copies,
// cuts, deletes and pastes what it holds, and drags it. Main thread.
#include "arrangement/surface/region_rows.h"
#include "arrangement/surface/region_undo.h"
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/undo_history.h"

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace event_surface {

class RegionNode;
class surface_node;
class track_node;

/// A (lane, beat) point.
using lane_beat_t = std::tuple<int, double>;

/// The left edge of content dragged `d` beats from `x0`: without snap moved
/// as it is; with snap it alternates every half grid step between its own
/// offset from the grid and the grid lines.
double dragged_left_edge(double x0, double d, double step, bool snap) noexcept;
/// True when a drag begun with these modifiers copies: any of them but the numeric-pad bit.
bool drag_copies(std::uint32_t modifiers) noexcept;

class SelectionArea : public kiv::fluent_node_base<SelectionArea, kiv::node>
{
public:
    enum SelectValue : int { deselect = 0, select_ = 1, toggle = 2 };
    enum SelectAction : int { replace = 0, add = 1 };
    enum DragState : int { idle = 0, rubber_band = 1, rectangle_shown = 3, dragging = 4 };
    enum Mode : int { item_mode = 0, rectangle_mode = 1 };

    SelectionArea(kiv::stage& stage, kiv::node* parent);
    ~SelectionArea() override;

    /// Changes one node's membership.
    void select(const std::shared_ptr<RegionNode>& node, SelectValue value, SelectAction action);
    /// Selects the whole lanes from the one point's lane to the other's,
    /// between their beats, and shows the rectangle.
    void select_range(const lane_beat_t& a, const lane_beat_t& b);
    /// The region nodes overlapping a (beat, lane) rectangle, lane by lane.
    std::vector<std::shared_ptr<RegionNode>> items_in_area(const kiv::trect<double>& r) const;
    /// The lanes of the selected nodes, top to bottom, each once.
    std::vector<std::reference_wrapper<track_node>> item_tracks() const;
    /// The selection's extent in beats × lanes; empty when nothing is selected.
    kiv::trect<double> selected_rect() const;
    /// Empties the selection; shows nothing more, hides nothing.
    void clear_();
    /// Hides the rectangle and returns to idle; the selection stays.
    void hide();
    /// Leaves rectangle mode for `next`: the rectangle goes, the items stay selected.
    void leave_rectangle_mode(int next);
    /// Hide and clear, after an edit that rebuilt lanes it did not make: what
    /// was selected is no longer shown.
    void forget();

    /// Rows of what is selected.
    region_rows_t copy_();
    /// copy_, then del_.
    region_rows_t cut_(bool silent);
    /// Removes what is selected from the lanes; unless `silent` as one undo
    /// step, unassigning the play loops left without a record loop.
    void del_(bool silent);
    /// Unassigns the lane's play loops from `from` on that no earlier region feeds.
    void unassign_free_standing_play_loops(std::reference_wrapper<track_node> lane, double from);
    /// An action that restores the lanes, the song end and the caret.
    std::function<void()> apply_state(const lane_beat_t& position, sequence_snapshot_t&& state, double end_beats);

    /// Pastes the region clipboard at the caret as one undo step.
    void paste(bool special);
    /// Places `rows` with row 0 on `at`'s lane and beat 0 at its beat.
    void paste_(const region_rows_t& rows, bool special, const lane_beat_t& at);

    void on_update() override;
    void on_mouse_up(const kiv::event&) override {}
    void on_mouse_click(const kiv::event&) override {}
    void on_mouse_drag(const kiv::event& e) override;

    /// Selection drag.
    void drag_selection_area_begin(const kiv::event& e);
    void drag_selection_area_update(const kiv::event& e);
    void drag_selection_area_end(const kiv::event& e);

    surface_node& surface() const;

private:
    /// Puts the lanes back as lifted and pastes the carried rows at `target`.
    void lay_down(const kiv::trect<double>& target);

public:

    int drag_state = idle;
    kiv::tpoint<double> anchor;
    kiv::tpoint<double> corner;
    bool moved = false;
    kiv::tpoint<double> last_pointer;
    kiv::tpoint<double> drag_origin;
    kiv::tpoint<double> drag_pointer;
    kiv::trect<double> drag_source;
    kiv::trect<double> drag_target;
    std::vector<std::shared_ptr<RegionNode>> items;
    int select_all_step = 0;
    int mode = rectangle_mode;
    std::vector<std::shared_ptr<RegionNode>> kept_items;
    region_rows_t dragged_regions;
    lane_beat_t caret_before { 0, 0.0 };
    double song_end_before = 0;
    sequence_snapshot_t before;
    sequence_snapshot_t lifted;
    kiv::undo_group_t drag_group;
    bool drag_copies = false;
    bool drag_updated = false;
    /// Set while the selection itself rebuilds lanes, so that the rebuild keeps it.
    bool editing = false;
};

} // namespace event_surface
