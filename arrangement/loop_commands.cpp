// The Song menu's commands on loops and on the caret: naming or choosing
// the loop under the caret, the reference clips of the selected record
// loops, the Shift range selection and the "e" smart move and zoom.
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/loops/loop_node.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "model/loop.h"
#include "model/region.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/key_code.h"

#include <boost/any.hpp>

#include <functional>
#include <utility>

namespace event_surface::commands {

namespace {

bool is_automation_lane(const track_node& lane)
{
    const auto type = lane.track.trackType();
    return type == Audio::Track::command || type == Audio::Track::control;
}

bool is_note_lane(const track_node& lane)
{
    const auto type = lane.track.trackType();
    return type == Audio::Track::instrument || type == Audio::Track::midi;
}

/// One undo step over the lanes the selection touches (automation lanes
/// left out): `change` runs on every selected record loop, in selection
/// order; the step is recorded even when nothing changed.
void change_selected_record_loops(arrangement_view& view, const std::string& label,
                                  const std::function<void(Score::Loop&, RegionNode&)>& change)
{
    auto& surface = view.surface();
    auto& area = *surface.selection();
    std::vector<track_node*> lanes;
    for (auto lane : area.item_tracks())
        if (!is_automation_lane(lane.get()))
            lanes.push_back(&lane.get());
    auto before = surface.snap_tracks(lanes);
    for (const auto& node : area.items)
    {
        auto* loop = dynamic_cast<Score::Loop*>(node->region().get());
        if (loop != nullptr && loop->regionType() == Score::Region::RecordLoop)
            change(*loop, *node);
    }
    surface.undoable_action(label, std::move(before), surface.snap_tracks(lanes));
}

/// The notes a MIDI loop's node shows are read again.
void notes_changed(RegionNode& node)
{
    if (node.lane != nullptr && is_note_lane(*node.lane))
        if (auto* midi = dynamic_cast<MidiLoopNode*>(&node))
            midi->sequenceChanged();
}

/// The Select Range payload: where the range began and the caret moves' modifier.
using range_payload = std::pair<lane_beat_t, std::uint32_t>;

lane_beat_t caret_of(const surface_node& surface) { return { surface.caret_lane(), surface.caret_beat() }; }

} // namespace

void name_or_choose_loop(arrangement_view& view)
{
    auto& surface = view.surface();
    // A song without lanes has no loop under any caret.
    if (surface.lanes().empty())
        return;
    auto* node = surface.lanes().at(std::size_t(surface.caret_lane()))->region_at(surface.caret_beat());
    auto* loop_node = dynamic_cast<LoopNode*>(node);
    if (loop_node == nullptr)
        return;
    if (loop_node->region()->regionType() == Score::Region::PlayLoop)
        loop_node->on_label_click();
    else if (loop_node->region()->regionType() == Score::Region::RecordLoop)
        loop_node->edit_name();
}

void set_reference_clips(arrangement_view& view)
{
    change_selected_record_loops(view, "Set as reference take", [](Score::Loop& loop, RegionNode&) {
        loop.panic_take(loop.current_take());
    });
}

void reset_to_reference_clips(arrangement_view& view)
{
    change_selected_record_loops(view, "Reset to reference clips", [](Score::Loop& loop, RegionNode& node) {
        if (auto reference = loop.panic_take())
            loop.performance(std::move(reference));
        notes_changed(node);
    });
}

void empty_clips(arrangement_view& view)
{
    change_selected_record_loops(view, "Clear out clips", [](Score::Loop& loop, RegionNode& node) {
        if (loop.current_take())
            loop.performance(nullptr);
        notes_changed(node);
    });
}

namespace {

/// The range gesture's anchor and modifiers from its payload; when the payload
/// holds none (the first step, or another gesture's data), the range starts
/// at the caret in select mode.
range_payload started_range(surface_node& surface, const boost::any& payload)
{
    if (const auto* carried = boost::any_cast<range_payload>(&payload))
        return *carried;
    surface.edit_mode(surface_node::select);
    return { caret_of(surface), 0 };
}

} // namespace

state select_range(arrangement_view& view, state s)
{
    if (dragging(view))
        return s;
    auto& surface = view.surface();
    auto& area = *surface.selection();
    if (s.kind == 2 && s.value == -2)
    {
        surface.edit_mode(surface_node::select);
        const auto anchor = caret_of(surface);
        for (int i = 0; i < 8; ++i)
            surface.move_caret_right(0);
        area.mode = SelectionArea::rectangle_mode;
        area.select_range(anchor, caret_of(surface));
        return s;
    }
    if (s.kind == 2)
    {
        auto [anchor, modifiers] = started_range(surface, s.payload);
        switch (s.value)
        {
        case 0: surface.move_caret_left(modifiers); break;
        case 1: surface.move_caret_right(modifiers); break;
        case 2: surface.move_caret_down(modifiers); break;
        case 3: surface.move_caret_up(modifiers); break;
        case 4: modifiers = kiv::modifier::control; break;
        default: break;
        }
        // The range always spans some time.
        if (surface.caret_beat() == std::get<1>(anchor))
            surface.move_caret_right(0);
        area.mode = SelectionArea::rectangle_mode;
        area.select_range(anchor, caret_of(surface));
        s.payload = range_payload { anchor, modifiers };
        return s;
    }
    if (s.kind == 1)
    {
        s.payload = started_range(surface, s.payload);
        if (s.event.type == kiv::event_type::key_up && s.event.key_code == kiv::key_code::control)
            boost::any_cast<range_payload&>(s.payload).second = 0;
        return s;
    }
    s.payload = boost::any {};
    surface.edit_mode(surface_node::select);
    return s;
}

state smart_move(arrangement_view& view, state s)
{
    if (dragging(view))
        return s;
    auto& surface = view.surface();
    const kiv::tpoint<double> zoom { surface.camera().log_zoom_x, surface.camera().log_zoom_y };
    if (s.kind == 2)
    {
        surface.edit_mode(surface_node::select);
        switch (s.value)
        {
        case 0: surface.move_caret_left(kiv::modifier::control); break;
        case -2:
        case 1: surface.move_caret_right(kiv::modifier::control); break;
        case 2: surface.zoomCaret({ zoom.x - 0.9, zoom.y - 0.3 }); break;
        case 3: surface.zoomCaret({ zoom.x + 0.9, zoom.y + 0.3 }); break;
        default: break;
        }
        return s;
    }
    if (s.kind == 1)
    {
        if (s.payload.empty())
        {
            surface.edit_mode(surface_node::zoom);
            s.payload = true;
        }
        return s;
    }
    s.payload = boost::any {};
    surface.edit_mode(surface_node::select);
    return s;
}

} // namespace event_surface::commands
