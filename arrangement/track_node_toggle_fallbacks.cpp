// The lane's power and solo toggles as the track panel's strip needs them.
// They are weak: the lane's own toggles, where they are linked in, take their
// place, so these only serve builds that do not have those yet.
#include "arrangement/arrangement_view.h"
#include "arrangement/surface_node.h"
#include "arrangement/track_node.h"
#include "audio/channel_strip_processor.h"
#include "audio/track.h"
#include "ui_toolkit/stage.h"

#include <algorithm>

namespace event_surface {

namespace {

int lane_index(const track_node& lane)
{
    const auto& lanes = lane.surface().lanes();
    return int(std::find(lanes.begin(), lanes.end(), &lane) - lanes.begin());
}

} // namespace

__attribute__((weak)) void track_node::toggle_solo()
{
    const std::weak_ptr<kiv::node> self = weak_from_this();
    const auto flip = [self] {
        auto held = self.lock();
        auto* lane = dynamic_cast<track_node*>(held.get());
        auto* view = lane != nullptr ? lane->view() : nullptr;
        if (view == nullptr || lane_index(*lane) >= int(lane->surface().lanes().size()))
            return;
        view->solo.toggle(lane_index(*lane), view->document(), lane->surface().lane_tracks());
    };
    stage_ptr->perform_undo_action((track.solo.load() ? "Unsolo Track \"" : "Solo Track \"") + track.name() + "\"", flip,
                                   flip, true);
    surface().edit_mode(surface_node::select);
}

__attribute__((weak)) void track_node::toggle_power()
{
    auto* strip = track.strip();
    if (strip == nullptr)
        return;
    const bool was_on = strip->parameter(Audio::ChannelStripProcessor::power) == 1.0f;
    const std::weak_ptr<kiv::node> self = weak_from_this();
    const auto power = [self](bool on) {
        auto held = self.lock();
        if (auto* lane = dynamic_cast<track_node*>(held.get()); lane != nullptr && lane->track.strip() != nullptr)
            lane->track.strip()->setParameterValue(Audio::ChannelStripProcessor::power, on ? 1.0f : 0.0f);
    };
    stage_ptr->perform_undo_action((was_on ? "Power off Track: \"" : "Power on track: \"") + track.name() + "\"",
                                   [power, was_on] { power(!was_on); }, [power, was_on] { power(was_on); }, true);
    surface().edit_mode(surface_node::select);
}

} // namespace event_surface
