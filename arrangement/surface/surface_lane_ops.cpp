// Lane operations of the surface: moving, duplicating and deleting tracks
// with their lanes and panels, ending or cancelling a lane drag, and the
// vertical zoom that keeps every lane at least 40 points high. None records
// an undo step; each autosaves around its change. The document's track
// list, the lanes and the panel column stay in one order.
#include "arrangement/surface/surface_node.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/lane_order.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/track_panel.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "model/automation_region.h"
#include "ui_toolkit/stage.h"

#include <algorithm>

namespace event_surface {

namespace {

int index_in_song(Application::Document& song, const Audio::Track& track)
{
    std::lock_guard lock(song.tracks.mutex);
    int i = 0;
    for (const auto& t : song.tracks)
    {
        if (t->id() == track.id())
            return i;
        ++i;
    }
    return int(song.tracks.size());
}

} // namespace

void surface_node::take_focus_()
{
    if (stage_ptr == nullptr || !visible || !interactive() || stage_ptr->focus_node() == this)
        return;
    stage_ptr->focus(*this);
}

track_node* surface_node::lane_of(const boost::uuids::uuid& track) const
{
    for (track_node* lane : lanes_)
        if (lane->track.known_as(track))
            return lane;
    return nullptr;
}

void surface_node::move_track_node(const Audio::Track& track, int index)
{
    const int n = int(lanes_.size());
    const int before = std::clamp(index, 0, n);
    const int from = index_in_song(document_, track);
    if (before == from)
        return;
    const auto found = std::find_if(lanes_.begin(), lanes_.end(), [&](track_node* l) { return l->track.id() == track.id(); });
    if (found == lanes_.end())
        return;
    track_node* lane = *found;
    const int laneFrom = int(found - lanes_.begin());

    // The lane goes before the child that showed lane `before`, or after the last lane. It changes place
    // among the children without leaving them, so that the header drag that may be moving it keeps going.
    const auto child_of = [this](const kiv::node* n) {
        return int(std::find_if(children.begin(), children.end(), [n](const auto& c) { return c.get() == n; })
                   - children.begin());
    };
    const int at = child_of(lane);
    const int to = before < n ? child_of(lanes_[std::size_t(before)]) : child_of(lanes_.back()) + 1;
    if (at < to)
        std::rotate(children.begin() + at, children.begin() + at + 1, children.begin() + to);
    else if (to < at)
        std::rotate(children.begin() + to, children.begin() + at, children.begin() + at + 1);
    move_before(lanes_, laneFrom, before);

    caret(lane_after_move(caretLane_, laneFrom, before), caretBeat_);
    document_.moveTrack(track, std::size_t(before));
    if (auto* owner = view())
    {
        owner->drop_all_track_panels();
        owner->create_all_track_panels();
        // The hues follow the song's order, so a reopened song looks as it did.
        owner->recompute_colors();
    }
    take_focus_();
    document_.autosave();
}

track_node& surface_node::copy_track_node(const Audio::Track& track)
{
    document_.autosave();
    auto& copy = document_.add_track(std::make_unique<Audio::Track>(document_, track));
    document_.autosave();
    auto& lane = add_child<track_node>(copy);
    if (auto* owner = view())
    {
        owner->panel_column().add_child<track_panel>(lane).refresh();
        owner->recompute_colors();
    }
    adjustSurfaceHeightToFitAllTracksIfNecessary();
    document_.autosave();
    return lane;
}

void surface_node::delete_track(const track_node& lane)
{
    document_.autosave();
    const Audio::Track& gone = lane.track;
    if (selection_ != nullptr)
        selection_->forget();
    if (auto* owner = view())
        owner->solo.forget(gone);

    // Automation that drives the track loses those destinations; its region views show the change.
    for (track_node* other : lanes_)
    {
        const auto type = other->track.trackType();
        if (other == &lane || (type != Audio::Track::command && type != Audio::Track::control))
            continue;
        std::vector<const Score::Region*> changed;
        {
            Score::RegionSequence::Locker locker(other->track.regions);
            for (const auto& region : locker.elements())
                if (auto* automation = dynamic_cast<Score::Automation::Region*>(region.get()))
                    automation->with_destinations([&](std::vector<Score::Automation::Destination>& destinations) {
                        if (std::erase_if(destinations, [&](const auto& d) { return d.object == &gone; }) > 0)
                            changed.push_back(region.get());
                    });
        }
        for (const auto& node : other->region_nodes())
            if (std::find(changed.begin(), changed.end(), node->region().get()) != changed.end())
                node->region(node->region());
    }

    auto keep = remove_child(const_cast<track_node*>(&lane));
    if (auto* owner = view())
        owner->drop_all_track_panels();
    {
        // Out of the track list first, so that no block takes it up again; then
        // its channel and cables leave the graph, and the track waits for the
        // block boundary as it goes.
        auto removed = document_.removeTrack(gone);
        if (removed != nullptr && document_.mixer != nullptr)
            document_.mixer->removeChannel(removed->channel());
        removed.reset();
    }
    keep.reset();
    if (auto* owner = view())
    {
        owner->create_all_track_panels();
        owner->recompute_colors();
    }
    adjustSurfaceHeightToFitAllTracksIfNecessary();
    const int last = std::max(0, int(lanes_.size()) - 1);
    hover_lane(std::max(0, std::min(hoverLane_, last)));
    caret(std::max(0, std::min(caretLane_, last)), caretBeat_);
    for (track_node* l : lanes_)
        l->header().visible = true;
    document_.autosave();
    take_focus_();
}

void surface_node::trackDragEnd(track_node* lane, int index)
{
    if (lane != nullptr)
    {
        // A lane from another song comes as a copy; the dropped one stays in its own.
        if (lane->track.document() != &document_)
        {
            auto& copy = copy_track_node(lane->track);
            move_track_node(copy.track, index);
        }
        else
            move_track_node(lane->track, index);
    }
    document_.autosave();
}

void surface_node::trackDragCancel(bool)
{
    // A lane drag lifts no lane off the surface, so there is none to put back or delete.
    stage_ptr->forget_drop_target();
    document_.autosave();
}

} // namespace event_surface
