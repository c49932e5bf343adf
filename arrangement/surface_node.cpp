#include "arrangement/surface_node.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/track_node.h"
#include "audio/transport.h"
#include "ui_toolkit/scrollbar_node.h"

#include <algorithm>
#include <chrono>

namespace event_surface {

surface_node::surface_node(kiv::stage& stage, kiv::node* parent, Application::Document& song)
    : kiv::node(stage, parent), document(song),
      creation_time_ms(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count())
{
}

surface_node::~surface_node() = default;

kiv::node& surface_node::add_child_node(std::shared_ptr<kiv::node>&& child)
{
    // A lane is among the lanes before it attaches, so that its layout finds its row.
    auto* lane = dynamic_cast<track_node*>(child.get());
    if (lane != nullptr)
        lanes_.push_back(lane);
    try
    {
        return kiv::node::add_child_node(std::move(child));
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
    beat = std::clamp(beat, document.startBeats.load(), std::max(document.startBeats.load(), document.endBeats.load()));
    caretLane_ = lane;
    caretBeat_ = beat;
    const auto* owner = view();
    if (owner == nullptr || owner->open_panel_index < 0)
        hover_lane(lane);
    auto& transport = *document.transport;
    if (transport.state.load() == Audio::TransportState::Stopped)
    {
        play_head_visible = false;
        // A full command ring drops the move; the caret is still placed.
        (void)transport.positionBeats(beat);
    }
}

void surface_node::hover_lane(int lane)
{
    if (lane < 0 || lane >= static_cast<int>(lanes_.size()))
        return;
    hoverLane_ = lane;
}

void surface_node::edit_mode(EditMode mode)
{
    if ((edit_mode_lock != 3 && edit_mode_lock != mode) || mode == editMode_)
        return;
    editMode_ = mode;
}

void surface_node::update_grid()
{
    // The grid level stays where it is until the surface has its camera.
}

void surface_node::adjustSurfaceHeightToFitAllTracksIfNecessary()
{
    // Lanes keep their fixed height until the surface has its camera.
}

void surface_node::scrollers(kiv::scrollbar_node& horizontal, kiv::scrollbar_node& vertical)
{
    horizontal_scroller = &horizontal;
    vertical_scroller = &vertical;
    horizontal.orientation = kiv::orientation::horizontal;
    vertical.orientation = kiv::orientation::vertical;
    horizontal.z_index(100000);
    vertical.z_index(100000);
}

} // namespace event_surface
