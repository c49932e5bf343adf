// The lane's regions: lookups by time, snapshot and restore, placing a
// region and erasing time, the record loop a loop plays, the note range.
#include "application/document.h"
#include "arrangement/lanes/play_loop_link.h"
#include "arrangement/lanes/region_placement.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/loops/loop_node.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "model/loop.h"

#include <algorithm>

namespace event_surface {
namespace {

RegionNode& as_region(const std::shared_ptr<kiv::node>& child)
{
    return static_cast<RegionNode&>(*child);
}

} // namespace

track_node::child_iterator track_node::first_region() noexcept
{
    return children.begin() + (children.empty() ? 0 : 1);
}

std::pair<track_node::child_iterator, track_node::child_iterator> track_node::regions_during(double a, double b)
{
    const auto from = first_region();
    const auto first = std::partition_point(from, children.end(),
                                            [a](const auto& c) { return !(as_region(c).region()->time().end > a); });
    auto last = std::partition_point(from, children.end(),
                                     [b](const auto& c) { return as_region(c).region()->time().begin < b; });
    return { first, std::max(first, last) };
}

std::pair<track_node::const_child_iterator, track_node::const_child_iterator>
track_node::regions_during(double a, double b) const
{
    auto [first, last] = const_cast<track_node*>(this)->regions_during(a, b);
    return { first, last };
}

RegionNode* track_node::region_at(double beat)
{
    const auto from = first_region();
    const auto it = std::partition_point(from, children.end(),
                                         [beat](const auto& c) { return !(as_region(c).region()->time().end > beat); });
    if (it == children.end() || !(as_region(*it).region()->time().begin <= beat))
        return nullptr;
    return &as_region(*it);
}

std::shared_ptr<RegionNode> track_node::locate(const details::RegionLocator& locator)
{
    if (!track.known_as(locator.track))
        return nullptr;
    const auto from = first_region();
    const auto it = std::partition_point(from, children.end(), [&](const auto& c) {
        return as_region(c).region()->time().begin < locator.begin;
    });
    if (it == children.end() || as_region(*it).region()->time().begin != locator.begin)
        return nullptr;
    return std::static_pointer_cast<RegionNode>(*it);
}

std::shared_ptr<RegionNode> resolve(const details::RegionLocator& locator)
{
    if (!locator.surface)
        return nullptr;
    auto* lane = locator.surface->lane_of(locator.track);
    return lane != nullptr ? lane->locate(locator) : nullptr;
}

std::vector<std::shared_ptr<RegionNode>> track_node::region_nodes() const
{
    std::vector<std::shared_ptr<RegionNode>> nodes;
    for (auto it = children.begin() + (children.empty() ? 0 : 1); it != children.end(); ++it)
        nodes.push_back(std::static_pointer_cast<RegionNode>(*it));
    return nodes;
}

region_list_t track_node::region_list() const
{
    region_list_t list;
    for (auto it = children.begin() + (children.empty() ? 0 : 1); it != children.end(); ++it)
        list.push_back(as_region(*it).region());
    return list;
}

region_list_t track_node::snap_regions() const
{
    return copy_regions(region_list());
}

void track_node::restore_regions(const region_list_t& list)
{
    // Nodes of the regions that go may still be selected: a rebuild the
    // selection did not ask for leaves nothing selected that is not shown.
    if (auto* selection = surface().selection(); selection && !selection->editing)
        selection->forget();
    const std::vector<std::shared_ptr<kiv::node>> old(first_region(), children.end());
    for (const auto& child : old)
        remove_child(child.get());
    track.restore_regions(list);
    for (const auto& region : list)
        add_region_node(region);
}

RegionNode& track_node::add_region_node(const std::shared_ptr<Score::Region>& region)
{
    auto node = RegionNode::make_region_ui(track.trackType(), *stage_ptr, *this, region);
    auto& added = static_cast<RegionNode&>(add_child_node(std::move(node)));
    added.init();
    added.update_deep();
    return added;
}

RegionNode* track_node::insert(std::shared_ptr<Score::Region> region)
{
    auto& song = surface().document();
    if (region->time().end > song.endBeats.load())
        surface().document_end_beats(region->time().end);
    const auto placed = place_region(region_list(), region, track.trackType(),
                                     { song.startBeats.load(), song.endBeats.load() });
    if (!placed)
        return nullptr;
    restore_regions(placed->regions);
    auto* node = &as_region(children[1 + placed->index]);
    if (const auto name = play_loop_link(placed->regions, placed->index, track.trackType()))
        if (auto* loop = dynamic_cast<LoopNode*>(node))
            loop->rec_loop(*name);
    return node;
}

void track_node::erase_time(const qv::interval<double>& span)
{
    restore_regions(event_surface::erase_time(region_list(), span));
}

std::shared_ptr<LoopNode> track_node::rec_loop(LoopNode& loop)
{
    const double begin = loop.region()->time().begin;
    const std::string& name = loop.loop().recordLoopName;
    const auto from = first_region();
    const auto end = std::partition_point(from, children.end(),
                                          [begin](const auto& c) { return as_region(c).region()->time().begin < begin; });
    for (auto it = end; it != from;)
    {
        --it;
        if (as_region(*it).region()->name() == name)
            return std::dynamic_pointer_cast<LoopNode>(*it);
    }
    return nullptr;
}

std::shared_ptr<const LoopNode> track_node::rec_loop(const LoopNode& loop) const
{
    return const_cast<track_node*>(this)->rec_loop(const_cast<LoopNode&>(loop));
}

void track_node::calculate_note_ranges()
{
    const auto type = track.trackType();
    if ((type != Audio::Track::instrument && type != Audio::Track::midi) || children.size() < 2)
        return;
    int low = 127, high = 0;
    for (auto it = first_region(); it != children.end(); ++it)
    {
        auto* node = dynamic_cast<MidiLoopNode*>(it->get());
        if (!node)
            continue;
        const int transposition = node->loop().pitchChgSemis.load();
        auto source = std::dynamic_pointer_cast<MidiLoopNode>(node->rec_loop());
        if (!source)
            continue;
        const auto& table = source->note_table();
        int p = 128, q = -1;
        for (int pitch = 0; pitch < 128; ++pitch)
            if (!table[static_cast<std::size_t>(pitch)].empty())
            {
                p = std::min(p, pitch);
                q = pitch;
            }
        low = std::min(low, p + transposition);
        high = std::max(high, q + transposition + 2);
    }
    if (high > low)
        note_range = { low, high };
}

} // namespace event_surface
