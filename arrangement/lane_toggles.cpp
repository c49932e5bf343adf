// The undoable solo and power switches of a lane. The actions find their
// track again by id when they run, so that an undo after the lane moved or
// went acts on the right track or on none.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/surface_node.h"
#include "arrangement/track_node.h"
#include "audio/channel_strip_processor.h"
#include "audio/track.h"
#include "ui_toolkit/stage.h"

#include <memory>

namespace event_surface {

namespace {

/// The track of the song with this id while the view lives, else null.
Audio::Track* track_in(const std::weak_ptr<kiv::node>& weakView, const Application::uuid& id,
                       arrangement_view*& view)
{
    auto held = weakView.lock();
    view = dynamic_cast<arrangement_view*>(held.get());
    if (view == nullptr)
        return nullptr;
    for (auto* track : view->surface().lane_tracks())
        if (track->id() == id)
            return track;
    return nullptr;
}

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

} // namespace

void track_node::toggle_solo()
{
    auto* owner = view();
    if (owner == nullptr)
        return;
    const std::string label = (track.solo.load() ? "Unsolo Track " : "Solo Track ") + quoted(track.name());
    const auto toggle = [weak = owner->weak_from_this(), id = track.id()] {
        arrangement_view* v = nullptr;
        if (auto* t = track_in(weak, id, v))
            v->solo.toggle(*t, v->document());
    };
    stage_ptr->perform_undo_action(label, toggle, toggle, true);
    surface().edit_mode(surface_node::select);
}

void track_node::toggle_power()
{
    auto* owner = view();
    auto* strip = track.strip();
    if (owner == nullptr || strip == nullptr)
        return;
    const bool on = strip->parameter(Audio::ChannelStripProcessor::power) >= 0.5f;
    const std::string label = (on ? "Power off Track: " : "Power on track: ") + quoted(track.name());
    const auto setter = [weak = owner->weak_from_this(), id = track.id()](bool value) {
        return [weak, id, value] {
            arrangement_view* v = nullptr;
            if (auto* t = track_in(weak, id, v))
                if (auto* s = t->strip())
                    s->setParameterValue(Audio::ChannelStripProcessor::power, value ? 1.0f : 0.0f);
        };
    };
    stage_ptr->perform_undo_action(label, setter(!on), setter(on), true);
    surface().edit_mode(surface_node::select);
}

} // namespace event_surface
