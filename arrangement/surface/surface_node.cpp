#include "arrangement/surface/surface_node.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/lane_order.h"
#include "arrangement/lanes/track_leader.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel_look.h"
#include "arrangement/surface/region_look.h"
#include "arrangement/surface/selection_area.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "audio/transport.h"
#include "ui_toolkit/flow_layout.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/scrollbar_node.h"
#include "ui_toolkit/stage.h"

#include "model/metric_value.h"
#include "model/region.h"
#include "ui_toolkit/event.h"

#include <algorithm>
#include <cmath>
#include <chrono>

namespace event_surface {
namespace {

/// The cursor made from an atlas image; the arrow when the atlas lacks it.
kiv::mouse_cursor image_cursor(kiv::stage& stage, const std::string& name, kiv::tpoint<int> hotspot)
{
    try
    {
        return kiv::mouse_cursor(stage.named_image(name), hotspot);
    }
    catch (const std::exception&)
    {
        return kiv::mouse_cursor();
    }
}

void park(kiv::node& ghost)
{
    ghost.set_bounds({ -10000, -10000, 1, 1 });
    ghost.visible = false;
}

} // namespace

surface_node::surface_node(kiv::stage& stage, kiv::node* parent, Application::Document& song)
    : kiv::node(stage, parent), document_(song)
{
    restart_caret_blink();
    transform_mode = kiv::transform_mode::matrix;
    const auto red = image_cursor(stage, "redcursor", { 2, 21 });
    const auto green = image_cursor(stage, "greencursor", { 2, 21 });
    const auto zoom_cursor = image_cursor(stage, "zoom-cursor", { 12, 12 });
    cursors_ = { red, green, zoom_cursor, kiv::mouse_cursor() };

    auto& marker = add_child<kiv::node>();
    marker.visible = false;
    marker.z_index(1000);
    marker.fill_color = kiv::color(0x80b2d1ffu);
    marker.border_color = kiv::color(0xffb2d1ffu);
    marker.border_width = 1.0 / std::max(stage.backing_scale_factor(), 1e-3);
    marker.corner_radius = 5;
    marker.mouse_click = [this](const kiv::event& e) {
        e.handled = true;
        auto* transport = document_.transport.get();
        stage_ptr->perform_undo_action(
            "Disable Global Loop",
            [this, transport] {
                global_loop_marker_->visible = false;
                transport->cycleEnabled = false;
            },
            [this, transport] {
                global_loop_marker_->visible = true;
                transport->cycleEnabled = true;
            },
            true);
    };
    global_loop_marker_ = &marker;

    auto& ghost = add_child<kiv::node>();
    ghost.visible = false;
    ghost.z_index(500);
    ghost.border_width = 1;
    ghost.glow_thickness = 15;
    ghost.glow = true;
    ghost.update = [](kiv::node& n) {
        n.corner_radius = region_look::corner_radius(n.local_to_global(kiv::tsize<double> { n.stored_bounds.w, 0 }).w);
    };
    park(ghost);
    drawing_ghost_ = &ghost;

    selection_ = &add_child<SelectionArea>();
}

surface_node::~surface_node() = default;

void surface_node::restart_caret_blink()
{
    caret_blink_epoch_ =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
}

kiv::node& surface_node::add_child_node(std::shared_ptr<kiv::node>&& child)
{
    // A lane is among the lanes before it attaches, so that its layout finds its row.
    auto* lane = dynamic_cast<track_node*>(child.get());
    if (lane != nullptr)
        lanes_.push_back(lane);
    try
    {
        auto& added = kiv::node::add_child_node(std::move(child));
        // The hovered lane may be one that has only just come (lane 0 is
        // hovered from the start): its header stands raised like any hovered one.
        if (lane != nullptr && hoverLane_ == static_cast<int>(lanes_.size()) - 1 && !lane->children.empty())
            lane->children.front()->z_index(hovered_header_z);
        return added;
    }
    catch (...)
    {
        forget_lane_(lane);
        throw;
    }
}

kiv::node& surface_node::insert_child_node(int index, std::shared_ptr<kiv::node>&& child)
{
    auto* lane = dynamic_cast<track_node*>(child.get());
    auto& added = kiv::node::insert_child_node(index, std::move(child));
    if (lane != nullptr)
    {
        // A lane keeps its place among the lanes by its place among the children.
        lanes_.clear();
        for (auto& c : children)
            if (auto* l = dynamic_cast<track_node*>(c.get()))
                lanes_.push_back(l);
    }
    return added;
}

std::shared_ptr<kiv::node> surface_node::remove_child(kiv::node* child)
{
    forget_lane_(child);
    return kiv::node::remove_child(child);
}

void surface_node::forget_lane_(kiv::node* child)
{
    lanes_.erase(std::remove(lanes_.begin(), lanes_.end(), child), lanes_.end());
}

std::vector<Audio::Track*> surface_node::lane_tracks() const
{
    std::vector<Audio::Track*> tracks;
    tracks.reserve(lanes_.size());
    for (auto* lane : lanes_)
        tracks.push_back(&lane->track);
    return tracks;
}

arrangement_view* surface_node::view() const noexcept
{
    return dynamic_cast<arrangement_view*>(parent);
}

void surface_node::caret(int lane, double beat)
{
    lane = std::min(lane, static_cast<int>(lanes_.size()) - 1);
    lane = std::max(lane, 0);
    beat = std::clamp(beat, document_.startBeats.load(), std::max(document_.startBeats.load(), document_.endBeats.load()));
    caretLane_ = lane;
    caretBeat_ = beat;
    const auto* owner = view();
    if (owner == nullptr || owner->open_panel_index < 0)
        hover_lane(lane);
    auto& transport = *document_.transport;
    if (transport.state.load() == Audio::TransportState::Stopped)
    {
        play_head_visible_ = false;
        // A full command ring drops the move; the caret is still placed.
        (void)transport.positionBeats(beat);
    }
}

void surface_node::hover_lane(int lane)
{
    const int count = static_cast<int>(lanes_.size());
    if (lane < 0 || lane >= count)
        return;
    audition_hovered(lane);
    if (hoverLane_ == lane)
        return;
    if (hoverLane_ >= count)
        hoverLane_ = count - 1;
    const auto raise = [this](int index, double z) {
        if (index < 0 || index >= static_cast<int>(lanes_.size()))
            return;
        auto& lane_node = *lanes_[static_cast<std::size_t>(index)];
        if (!lane_node.children.empty())
            lane_node.children.front()->z_index(z);
    };
    raise(hoverLane_, header_z);
    hoverLane_ = lane;
    if (selection_)
        selection_->select_all_step = 0;
    raise(lane, hovered_header_z);
}

void surface_node::audition_hovered(int lane)
{
    bool any_solo = false;
    {
        std::lock_guard lock(document_.tracks.mutex);
        for (std::size_t i = 0; i < document_.tracks.size(); ++i)
            any_solo = any_solo || document_.tracks[i].solo.load();
    }
    const bool recording = document_.transport->state.load() == Audio::TransportState::Recording;
    for (std::size_t i = 0; i < lanes_.size(); ++i)
    {
        auto& track = lanes_[i]->track;
        if (!track.hoverAudition || (any_solo && !track.solo.load()))
            continue;
        if (auto* processor = track.processor())
            processor->audition.store(!recording && static_cast<int>(i) == lane);
    }
}

void surface_node::edit_mode(EditMode mode)
{
    if ((edit_mode_lock_ != select && edit_mode_lock_ != mode) || mode == editMode_)
        return;
    editMode_ = mode;
    if (stage_ptr && static_cast<std::size_t>(mode) < cursors_.size())
        stage_ptr->mouse_cursor(cursors_[static_cast<std::size_t>(mode)]);
    if ((mode == zoom || mode == select) && drawing_ghost_)
        park(*drawing_ghost_);
    // The tool strip lights the button of the mode, in the order select, red pen, green pen, zoom.
    if (tool_strip_ != nullptr)
        for (std::size_t i = 0; i < tool_strip_->children.size(); ++i)
            if (auto* button = dynamic_cast<kiv::image_toggle_button*>(tool_strip_->children[i].get()))
                panel_look::set_quietly(*button, static_cast<int>(i) == (mode + 1) % 4);
}

void surface_node::adjustSurfaceHeightToFitAllTracksIfNecessary()
{
    const auto area = lane_area(content_size());
    const int lanes = static_cast<int>(lanes_.size());
    if (area.w <= 0 || area.h <= 0 || lanes == 0)
        return;
    min_log_zoom_.y = least_log_zoom_y(lanes, area.h);
    if (min_log_zoom_.y <= camera_.log_zoom_y)
        return;
    // Zoomed in to the least height at once, showing the last lanes.
    camera_.log_zoom_y = min_log_zoom_.y;
    const double content_h = std::exp(camera_.log_zoom_y) * area.h;
    const auto origin = viewport_origin(camera_, { area.w, area.h });
    pan(0, (content_h - area.h) - origin.y);
}

} // namespace event_surface
