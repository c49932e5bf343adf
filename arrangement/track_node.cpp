#include "arrangement/track_node.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/surface_node.h"
#include "arrangement/track_leader.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>

namespace event_surface {

namespace {

constexpr double lane_height = 60;
constexpr double lane_gap = 2;

/// The lane's row in window points, until the surface maps lanes through its camera.
kiv::trect<double> lane_row(const track_node& lane)
{
    const auto* surface = dynamic_cast<const surface_node*>(lane.parent);
    if (surface == nullptr || lane.stage_ptr == nullptr)
        return {};
    const auto& lanes = surface->lanes();
    const auto index = std::find(lanes.begin(), lanes.end(), &lane) - lanes.begin();
    const auto content = lane.stage_ptr->impl->window_content_size();
    return { 245, 25 + static_cast<double>(index) * lane_height, std::max(content.w - 341, 0.0),
             lane_height - lane_gap };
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
    on_color_changed();
}

track_node::~track_node() = default;

void track_node::on_update()
{
    const auto row = lane_row(*this);
    set_bounds(row);
    kiv::node::on_update();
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
