#include "arrangement/surface_node.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/track_node.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "audio/transport.h"
#include "arrangement/panel_look.h"
#include "ui_toolkit/flow_layout.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/scrollbar_node.h"

#include "model/metric_value.h"
#include "model/region.h"
#include "ui_toolkit/event.h"

#include <algorithm>
#include <cmath>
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
    // The tool strip lights the button of the mode, in the order select, red pen, green pen, zoom.
    if (tool_strip != nullptr)
        for (std::size_t i = 0; i < tool_strip->children.size(); ++i)
            if (auto* button = dynamic_cast<kiv::image_toggle_button*>(tool_strip->children[i].get()))
                panel_look::set_quietly(*button, static_cast<int>(i) == (mode + 1) % 4);
}

std::pair<double, double> surface_node::viewportOrigin() const
{
    // The lane area does not scroll until the surface has its camera.
    return { 0.0, 0.0 };
}

void surface_node::update_grid()
{
    // The grid level stays where it is until the surface has its camera.
}

void surface_node::adjustSurfaceHeightToFitAllTracksIfNecessary()
{
    // Lanes keep their fixed height until the surface has its camera.
}

void surface_node::move_track_node(const Audio::Track& track, int index)
{
    const auto found = std::find_if(lanes_.begin(), lanes_.end(), [&](const track_node* l) { return &l->track == &track; });
    if (found == lanes_.end() || index < 0)
        return;
    track_node* lane = *found;
    index = std::min(index, static_cast<int>(lanes_.size()) - 1);
    document.moveTrack(track, static_cast<std::size_t>(index));
    // The lane takes the child place of the lane now at `index`.
    auto held = kiv::node::remove_child(lane);
    forget_lane_(lane);
    int childIndex = static_cast<int>(children.size());
    if (index < static_cast<int>(lanes_.size()))
        childIndex = static_cast<int>(std::find_if(children.begin(), children.end(),
                                                   [&](const auto& c) { return c.get() == lanes_[std::size_t(index)]; })
                                      - children.begin());
    insert_child_node(childIndex, std::move(held));
    if (auto* owner = view())
    {
        owner->drop_all_track_panels();
        owner->create_all_track_panels();
        // The hues follow the song's order, so a reopened song looks as it did.
        owner->recompute_colors();
    }
    document.autosave();
}

track_node& surface_node::copy_track_node(const Audio::Track& track)
{
    auto& copy = document.add_track(std::make_unique<Audio::Track>(document, track));
    copy.solo.store(track.solo.load());
    copy.hoverAudition = track.hoverAudition;
    auto& lane = view()->add_lane(copy);
    document.autosave();
    return lane;
}

void surface_node::delete_track(const track_node& lane)
{
    auto* owner = view();
    if (owner == nullptr)
        return;
    document.autosave();
    Audio::Track& track = lane.track;
    owner->solo.forget(track);
    // The lane and the panels go before the track they show.
    owner->drop_all_track_panels();
    auto held = remove_child(const_cast<track_node*>(&lane));
    held.reset();
    auto taken = document.removeTrack(track);
    if (taken != nullptr)
        document.mixer->removeChannel(taken->channel());
    taken.reset();
    owner->create_all_track_panels();
    owner->recompute_colors();
    caret(caretLane_, caretBeat_);
    if (hoverLane_ >= static_cast<int>(lanes_.size()))
        hoverLane_ = static_cast<int>(lanes_.size()) - 1;
    adjustSurfaceHeightToFitAllTracksIfNecessary();
    document.autosave();
}

void surface_node::rewind()
{
    auto& transport = *document.transport;
    double target = document.startBeats.load();
    if (transport.cycleEnabled.load() && transport.positionInBeats() != transport.cycleStart.load())
        target = transport.cycleStart.load();
    caret(caretLane_, target);
    scroll_to_follow_caret(both);
}

void surface_node::move_caret_up(std::uint32_t)
{
    caret(caretLane_ - 1, caretBeat_);
    keyboard_navigation = true;
}

void surface_node::move_caret_down(std::uint32_t)
{
    caret(caretLane_ + 1, caretBeat_);
    keyboard_navigation = true;
}

namespace {

/// The region edges of a track, in order.
std::vector<double> region_edges(Audio::Track& track)
{
    std::vector<double> edges;
    Score::RegionSequence::Locker locker(track.regions);
    for (const auto& region : locker)
    {
        const auto span = region->time();
        edges.push_back(span.begin);
        edges.push_back(span.end);
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

} // namespace

double surface_node::caret_step_target_(int direction, std::uint32_t modifiers) const
{
    const double beat = caretBeat_;
    if (lanes_.empty())
        return beat;
    auto& track = lanes_[std::size_t(caretLane_)]->track;
    if ((modifiers & kiv::modifier::control) != 0)
    {
        const auto edges = region_edges(track);
        if (direction > 0)
        {
            const auto next = std::upper_bound(edges.begin(), edges.end(), beat + 1e-9);
            return next != edges.end() ? *next : document.endBeats.load();
        }
        const auto next = std::lower_bound(edges.begin(), edges.end(), beat - 1e-9);
        return next != edges.begin() ? *std::prev(next) : document.startBeats.load();
    }
    const Score::TimeSignature signature { document.numerator.load(), document.denominator.load() };
    const double step = Score::major_dt_at_scale(signature, track.quantizeValue.load(), grid_level - 1);
    if (!(step > 0))
        return beat;
    const double line = std::round(beat / step);
    const bool onLine = std::abs(beat - line * step) < 1e-9;
    if (direction > 0)
        return (onLine ? line + 1 : std::floor(beat / step) + 1) * step;
    return (onLine ? line - 1 : std::floor(beat / step)) * step;
}

void surface_node::move_caret_left(std::uint32_t modifiers)
{
    caret(caretLane_, caret_step_target_(-1, modifiers));
    keyboard_navigation = true;
}

void surface_node::move_caret_right(std::uint32_t modifiers)
{
    caret(caretLane_, caret_step_target_(1, modifiers));
    keyboard_navigation = true;
}

void surface_node::scroll_to_follow_caret(Direction)
{
    // The lane area shows the whole song until the surface has its camera.
}

kiv::handler::state surface_node::handle_key_draw_step(EditMode, kiv::handler::state state)
{
    // Loops are drawn from the keyboard once the surface has its region nodes.
    return state;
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
