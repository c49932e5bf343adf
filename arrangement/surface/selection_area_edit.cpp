// Copy, cut, delete and paste of the selection.
#include "application/document.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/loops/loop_node.h"
#include "arrangement/surface/region_clipboard.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "arrangement/surface/surface_node.h"
#include "model/loop.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <cmath>

namespace event_surface {
namespace {

constexpr double min_selection_area = 1e-5;

struct lane_span_t
{
    int first = 0;
    int last = 0;
    double t0 = 0;
    double t1 = 0;
};

/// The lanes and time of a rectangle that counts.
std::optional<lane_span_t> rectangle_span(const SelectionArea& area)
{
    const auto r = area.stored_bounds;
    if (!area.visible || !(r.w * r.h > min_selection_area))
        return std::nullopt;
    lane_span_t span;
    span.t0 = std::min(r.x, r.x + r.w);
    span.t1 = std::max(r.x, r.x + r.w);
    span.first = static_cast<int>(std::round(std::min(r.y, r.y + r.h)));
    span.last = static_cast<int>(std::round(std::max(r.y, r.y + r.h)));
    const int lanes = static_cast<int>(area.surface().lanes().size());
    span.first = std::clamp(span.first, 0, lanes);
    span.last = std::clamp(span.last, span.first, lanes);
    return span;
}

int lane_index(const surface_node& surface, const track_node* lane)
{
    const auto& lanes = surface.lanes();
    const auto it = std::find(lanes.begin(), lanes.end(), lane);
    return it == lanes.end() ? -1 : static_cast<int>(it - lanes.begin());
}

std::vector<track_node*> lanes_between(const surface_node& surface, int first, int last)
{
    const auto& lanes = surface.lanes();
    return { lanes.begin() + first, lanes.begin() + last };
}

/// Sets the record-loop name of the lane's nodes at the given positions to none.
void unassign(track_node& lane, const std::vector<std::size_t>& positions)
{
    const auto nodes = lane.region_nodes();
    for (const auto i : positions)
        if (auto* loop = dynamic_cast<LoopNode*>(nodes[i].get()))
            loop->rec_loop(std::string {});
}

} // namespace

region_rows_t SelectionArea::copy_()
{
    auto& surface_ref = surface();
    if (mode == item_mode)
    {
        std::vector<lane_region_t> selected;
        for (const auto& node : items)
        {
            const int lane = lane_index(surface_ref, node->lane);
            if (lane >= 0)
                selected.push_back({ lane, node->region() });
        }
        return copy_items(selected);
    }
    const auto span = rectangle_span(*this);
    if (!span || span->first == span->last)
        return {};
    std::vector<region_list_t> lists;
    for (auto* lane : lanes_between(surface_ref, span->first, span->last))
        lists.push_back(lane->region_list());
    return copy_span(lists, { span->t0, span->t1 });
}

region_rows_t SelectionArea::cut_(bool silent)
{
    auto rows = copy_();
    del_(silent);
    return rows;
}

void SelectionArea::del_(bool silent)
{
    auto& surface_ref = surface();
    const double song_start = surface_ref.document().startBeats.load();
    const bool was_editing = editing;
    editing = true;
    if (mode != item_mode)
    {
        const auto span = rectangle_span(*this);
        if (!span)
        {
            editing = was_editing;
            return;
        }
        const auto lanes = lanes_between(surface_ref, span->first, span->last);
        auto before_snapshot = snap_tracks(lanes);
        for (auto* lane : lanes)
        {
            lane->erase_time({ span->t0, span->t1 });
            if (!silent)
                unassign_free_standing_play_loops(*lane, span->t1);
        }
        if (!silent)
            surface_ref.undoable_action("Delete selection area", std::move(before_snapshot), snap_tracks(lanes));
        editing = was_editing;
        return;
    }
    std::vector<std::pair<int, std::shared_ptr<RegionNode>>> pairs;
    for (const auto& node : items)
    {
        const int lane = lane_index(surface_ref, node->lane);
        if (lane >= 0)
            pairs.emplace_back(lane, node);
    }
    std::sort(pairs.begin(), pairs.end());
    std::vector<track_node*> lanes;
    for (const auto& [lane, node] : pairs)
        if (lanes.empty() || lanes.back() != surface_ref.lanes()[static_cast<std::size_t>(lane)])
            lanes.push_back(surface_ref.lanes()[static_cast<std::size_t>(lane)]);
    auto before_snapshot = snap_tracks(lanes);
    for (const auto& [lane, node] : pairs)
        surface_ref.lanes()[static_cast<std::size_t>(lane)]->erase_time(node->region()->time());
    if (!silent)
    {
        for (auto* lane : lanes)
            unassign_free_standing_play_loops(*lane, song_start);
        surface_ref.undoable_action("Delete selected items", std::move(before_snapshot), snap_tracks(lanes));
    }
    editing = was_editing;
}

void SelectionArea::unassign_free_standing_play_loops(std::reference_wrapper<track_node> lane, double from)
{
    auto& l = lane.get();
    unassign(l, orphaned_play_loops(l.region_list(), from, l.track.trackType()));
}

std::function<void()> SelectionArea::apply_state(const lane_beat_t& position, sequence_snapshot_t&& state,
                                                  double end_beats)
{
    return [this, position, state = std::move(state), end_beats] {
        auto& surface_ref = surface();
        // Undo and redo show other regions than the ones selected: the lanes' rebuild clears the selection.
        restore_snapshot(state, surface_ref.lanes());
        surface_ref.document_end_beats(end_beats);
        surface_ref.caret(std::get<0>(position), std::get<1>(position));
        surface_ref.scroll_to_follow_caret(surface_node::both);
    };
}

void SelectionArea::paste_(const region_rows_t& rows, bool special, const lane_beat_t& at)
{
    auto& surface_ref = surface();
    const auto& lanes = surface_ref.lanes();
    const int first = std::max(std::get<0>(at), 0);
    const int end = std::min(static_cast<int>(lanes.size()), first + static_cast<int>(rows.size()));
    if (first >= end)
        return;
    const double beat = std::get<1>(at);
    const bool was_editing = editing;
    editing = true;
    for (int i = first; i < end; ++i)
    {
        auto& lane = *lanes[static_cast<std::size_t>(i)];
        const auto kind = lane_kind(lane.track.trackType());
        for (const auto& region : rows[static_cast<std::size_t>(i - first)])
        {
            auto made = pasted_region(*region, kind, special);
            const auto span = made->time();
            made->time({ span.begin + beat, span.end + beat });
            lane.insert(std::move(made));
        }
    }
    for (int i = first; i < end; ++i)
    {
        auto& lane = *lanes[static_cast<std::size_t>(i)];
        unassign(lane, unfed_play_loops(lane.region_list(), lane.track.trackType()));
    }
    editing = was_editing;
}

void SelectionArea::paste(bool special)
{
    const auto& rows = region_clipboard();
    if (rows.empty())
        return;
    auto& surface_ref = surface();
    auto& song = surface_ref.document();
    const int lane0 = surface_ref.caret_lane();
    const double beat0 = surface_ref.caret_beat();
    const int first = std::max(lane0, 0);
    const int end = std::min(static_cast<int>(surface_ref.lanes().size()), first + static_cast<int>(rows.size()));
    const auto lanes = lanes_between(surface_ref, std::min(first, end), end);
    auto before_snapshot = snap_tracks(lanes);
    const double end_before = song.endBeats.load();

    paste_(rows, special, { lane0, beat0 });
    surface_ref.caret(lane0, beat0 + rows_length(rows));

    const lane_beat_t caret_after { surface_ref.caret_lane(), surface_ref.caret_beat() };
    auto after_snapshot = snap_tracks(lanes);
    const double end_after = song.endBeats.load();
    const std::string label = std::string("Paste") + (mode == rectangle_mode ? " selection area" : " selected items");
    stage_ptr->perform_undo_action(label, apply_state(caret_after, std::move(after_snapshot), end_after),
                                   apply_state({ lane0, beat0 }, std::move(before_snapshot), end_before), false);
    hide();
    clear_();
    surface_ref.end_pointer_drag();
    surface_ref.select_region_under_caret(0, 0.01);
    surface_ref.scroll_to_follow_caret(surface_node::both);
}

} // namespace event_surface
