#include "arrangement/lanes/track_node.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_leader.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/surface_node.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "model/region.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>

namespace event_surface {

namespace {

int index_on_surface(const track_node& lane)
{
    const auto* surface = dynamic_cast<const surface_node*>(lane.parent);
    if (surface == nullptr)
        return -1;
    const auto& lanes = surface->lanes();
    const auto it = std::find(lanes.begin(), lanes.end(), &lane);
    return it == lanes.end() ? -1 : static_cast<int>(it - lanes.begin());
}

std::string upper_case(const std::string& text)
{
    return juce::String(text).toUpperCase().toStdString();
}

} // namespace

track_node::track_node(kiv::stage& stage, kiv::node* parent, Audio::Track& t) : kiv::node(stage, parent), track(t)
{
    corner_radius = 3;
    leader_ = &add_child<track_leader>();
    nameField_ = leader_->name_label;
    transform_mode = kiv::transform_mode::matrix;
    std::vector<std::shared_ptr<RegionNode>> made;
    {
        Score::RegionSequence::Locker locker(track.regions);
        for (const auto& region : locker)
        {
            made.push_back(RegionNode::make_region_ui(track.trackType(), stage, *this, region));
            add_child_node(std::shared_ptr<kiv::node>(made.back()));
        }
    }
    for (const auto& node : made)
        node->init();
    on_color_changed();
}

track_node::~track_node() = default;

void track_node::on_update()
{
    if (stage_ptr == nullptr)
        return;
    if (!stage_ptr->mouse_dragging())
        calculate_note_ranges();
    const int index = index_on_surface(*this);
    stored_transform = kiv::affine_transform::translation(0, index);
    auto* surface_ptr = dynamic_cast<surface_node*>(parent);
    if (surface_ptr == nullptr)
        return;
    const auto& song = surface_ptr->document();
    const double start = song.startBeats.load();
    set_bounds({ start, 0, song.endBeats.load() - start, 1 });
    if (resize_state != nullptr)
        region_resize_follow_();
    kiv::node::on_update();
}

void track_node::update_deep()
{
    on_update();
    if (children.empty())
        return;
    children.front()->update_deep();
    auto* surface_ptr = dynamic_cast<surface_node*>(parent);
    if (surface_ptr == nullptr)
        return;
    const double width = surface_ptr->content_size().w;
    const double t0 = surface_ptr->global_to_local(kiv::tpoint<double> { 0, 1 }).x;
    const double t1 = surface_ptr->global_to_local(kiv::tpoint<double> { width, 1 }).x;
    auto [first, last] = regions_during(std::min(t0, t1), std::max(t0, t1));
    // Copied: an update may rebuild the lane.
    const std::vector<std::shared_ptr<kiv::node>> visible(first, last);
    for (const auto& node : visible)
        node->update_deep();
}

kiv::node* track_node::event_destination(const kiv::event& e) const
{
    if (!interactive() || children.empty())
        return nullptr;
    const double px = global_to_local(e.position).x;
    const auto from = children.begin() + 1;
    const auto after = std::partition_point(from, children.end(), [px](const auto& child) {
        const auto b = child->bounds();
        return std::min(b.x, b.x + b.w) < px;
    });
    const auto& candidate = after == from ? children.front() : *(after - 1);
    const auto r = candidate->local_to_global(candidate->bounds());
    const auto p = e.position;
    if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h)
        return candidate->event_destination(e);
    auto* self = const_cast<track_node*>(this);
    const auto own = local_to_global(stored_bounds);
    if (kiv::is_pointer_event(e.type))
        return p.x >= own.x && p.x < own.x + own.w && p.y >= own.y && p.y < own.y + own.h ? self : nullptr;
    if (kiv::is_key_event(e.type))
    {
        const auto& over = stage_ptr->mouse_over_nodes();
        return std::find(over.begin(), over.end(), this) != over.end() ? self : nullptr;
    }
    return nullptr;
}

void track_node::on_mouse_enter(const kiv::event& e)
{
    e.handled = true;
    const auto* owner = view();
    if (owner == nullptr || owner->open_panel_index < 0)
        surface().hover_lane(index_on_surface(*this));
}

surface_node& track_node::surface() const
{
    return dynamic_cast<surface_node&>(*parent);
}

arrangement_view* track_node::view() const
{
    const auto* surface = dynamic_cast<const surface_node*>(parent);
    return surface != nullptr ? surface->view() : nullptr;
}

void track_node::append_insert(int plugin)
{
    auto* owner = view();
    Audio::Channel* channel = track.channel();
    if (owner == nullptr || channel == nullptr)
        return;
    const bool first = channel->inserts.size() == 0;
    owner->append_insert(track, plugin);
    owner->refresh_panel(track);
    if (first && channel->inserts.size() == 1 && track.trackType() == Audio::Track::instrument && !track.manualName)
        name(channel->inserts[0].description.name.toStdString(), false);
}

void track_node::add_insert(const std::string& pluginName)
{
    const auto ids = Audio::third_party_plugin_name_to_id_map(track.document()->engine);
    append_insert(ids.at(upper_case(pluginName)));
}

void track_node::name(const std::string& text, bool manual)
{
    track.setName(text);
    if (auto* channel = track.channel())
        channel->setName(text);
    auto* owner = view();
    if (owner != nullptr)
    {
        surface().edit_mode(surface_node::select);
        owner->recompute_colors();
    }
    nameField_->text(track.name(), false);
    track.manualName = manual;
    if (owner != nullptr)
        owner->refresh_panel(track);
}

void track_node::on_color_changed()
{
    const kiv::color color(track.color.load());
    fill_color = color.with_alpha(0x40);
    leader_->on_color_changed();
    for (const auto& node : region_nodes())
        node->on_track_color_changed();
}

void track_node::connect_default_midi_instrument_track_inputs()
{
    const auto type = track.trackType();
    auto* owner = view();
    Audio::Channel* channel = track.channel();
    if ((type != Audio::Track::instrument && type != Audio::Track::midi) || owner == nullptr || channel == nullptr)
        return;
    auto& patchbay = track.document()->patchbay;
    Audio::Terminal* source = patchbay.allMidiInputs();
    Audio::Terminal* destination = channel->midiInputs.at(0);
    if (source == nullptr || destination == nullptr)
        return;
    owner->connect_terminals(source, destination, source->name(), "");
}

void track_node::connect_default_audio_output()
{
    const auto type = track.trackType();
    auto* owner = view();
    Audio::Channel* channel = track.channel();
    if ((type != Audio::Track::audio && type != Audio::Track::instrument) || owner == nullptr || channel == nullptr)
        return;
    Audio::Terminal* source = channel->audioOutputs.at(0);
    Audio::Terminal* destination = track.document()->patchbay.audioOutputs.at(0);
    if (source == nullptr || destination == nullptr)
        return;
    owner->connect_terminals(source, destination, source->name(), "");
}

} // namespace event_surface
