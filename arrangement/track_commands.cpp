// The Track menu's commands other than adding tracks, and the opening and
// closing of the track panels that the lane headers and panels use too.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/track_panel.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface/surface_node.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/track_processor.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace event_surface {

namespace {

track_panel* panel_at(arrangement_view& view, int lane)
{
    auto& column = view.panel_column().children;
    if (lane < 0 || lane >= static_cast<int>(column.size()))
        return nullptr;
    return dynamic_cast<track_panel*>(column[std::size_t(lane)].get());
}

} // namespace

namespace commands {

namespace {

bool is_automation(const Audio::Track& track)
{
    const auto type = track.trackType();
    return type == Audio::Track::command || type == Audio::Track::control;
}

track_node* lane_at(arrangement_view& view, int lane)
{
    const auto& lanes = view.surface().lanes();
    return lane >= 0 && lane < static_cast<int>(lanes.size()) ? lanes[std::size_t(lane)] : nullptr;
}

} // namespace

void rename_track(arrangement_view& view, int arg)
{
    if (auto* panel = panel_at(view, view.open_panel_index))
    {
        panel->name_field().edit();
        return;
    }
    const int lane = clamp_lane(view, arg == -2 ? view.surface().caret_lane() : view.surface().hover_lane());
    if (auto* l = lane_at(view, lane))
        l->name_field().edit();
}

void toggle_solo(arrangement_view& view, int arg)
{
    auto* lane = lane_at(view, caret_panel_or_hover_lane(view, arg));
    if (lane != nullptr && !is_automation(lane->track))
        lane->toggle_solo();
}

void toggle_power(arrangement_view& view, int arg)
{
    auto* lane = lane_at(view, caret_panel_or_hover_lane(view, arg));
    if (lane != nullptr && !is_automation(lane->track))
        lane->toggle_power();
}

void cycle_audition(arrangement_view& view, int arg)
{
    auto* lane = lane_at(view, caret_panel_or_hover_lane(view, arg));
    if (lane == nullptr)
        return;
    auto& track = lane->track;
    auto* processor = track.processor();
    if (processor == nullptr)
        return;
    bool anySolo = false;
    {
        auto& song = view.document();
        std::lock_guard lock(song.tracks.mutex);
        for (const auto& t : song.tracks)
            anySolo = anySolo || t->solo.load();
    }
    const bool eligible = !anySolo || track.solo.load();
    if (track.hoverAudition)
    {
        track.hoverAudition = false;
        if (eligible)
            processor->audition.store(false);
    }
    else if (eligible)
    {
        if (processor->audition.load() || track.derived())
            track.hoverAudition = true;
        else
            processor->audition.store(true);
    }
}

void unsolo_all(arrangement_view& view)
{
    view.unsolo_all();
}

void toggle_track_panel(arrangement_view& view, int arg)
{
    // From the keyboard a hover lane outside the lanes opens nothing.
    const int lane = arg == -2 ? clamp_lane(view, view.surface().caret_lane())
                     : view.open_panel_index >= 0 ? view.open_panel_index
                                                  : view.surface().hover_lane();
    view.toggle_track_panel(lane);
}

void next_track_panel(arrangement_view& view, int arg)
{
    const int lanes = static_cast<int>(view.surface().lanes().size());
    if (lanes == 0)
        return;
    int position = view.open_panel_index >= 0 ? view.open_panel_index : lanes;
    position += (arg == -2 || arg == 0) ? 1 : -1;
    if (position < 0)
        position = lanes - 1;
    else if (position >= lanes)
        position = 0;
    view.toggle_track_panel(position);
}

state volume_step(arrangement_view& view, state s)
{
    if (dragging(view) || s.kind != 2)
        return s;
    auto* lane = lane_at(view, caret_panel_or_hover_lane(view, s.value));
    auto* strip = lane != nullptr ? lane->track.strip() : nullptr;
    if (strip == nullptr)
        return s;
    const float v = strip->parameter(Audio::ChannelStripProcessor::volumeParameter);
    // The gesture's payload is the volume it started from; anything else left
    // in it (another gesture's data) starts it afresh here.
    if (boost::any_cast<float>(&s.payload) == nullptr)
        s.payload = v;
    const float start = *boost::any_cast<float>(&s.payload);
    constexpr float unity = 0.71428573f;
    float next = v;
    switch (s.value)
    {
    case 0: next = v - 1.0f / 70; break;
    case 1: next = v + 1.0f / 70; break;
    case 2: next = 0; break;
    case 3: next = unity; break;
    case -2: next = v != 0 ? 0.0f : unity; break;
    default: break;
    }
    next = std::clamp(next, 0.0f, 1.0f);
    strip->setParameterValue(Audio::ChannelStripProcessor::volumeParameter, next);
    const double db = 70.0 * (double(next) - double(start));
    char change[32];
    std::snprintf(change, sizeof change, db > 0 ? "+%.1f" : "%.1f", db);
    view.stage_ptr->flash_message(lane->track.name() + ": " + change + "dB", kiv::colors::vantor_blue);
    return s;
}

void delete_track(arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    if (surface.lanes().size() < 2)
        return;
    int lane = 0;
    if (view.open_panel_index >= 0)
    {
        lane = view.open_panel_index;
        view.toggle_track_panel(lane);
    }
    else
        lane = clamp_lane(view, arg == -2 ? surface.caret_lane() : surface.hover_lane());
    surface.delete_track(*surface.lanes()[std::size_t(lane)]);
    if (surface.visible && surface.interactive() && view.stage_ptr->focus_node() != &surface)
        view.stage_ptr->focus(surface);
}

} // namespace commands

} // namespace event_surface

namespace event_surface::commands {

state duplicate_track(arrangement_view& view, state s)
{
    if (dragging(view))
        return s;
    if (s.kind == 0)
    {
        s.payload = boost::any();
        return s;
    }
    if (s.kind != 2)
        return s;
    auto& surface = view.surface();
    const int lanes = static_cast<int>(surface.lanes().size());
    if (lanes == 0)
        return s;
    // The payload is the source and target of the previous repetition; a
    // first step, or a payload of another gesture, starts from the lane.
    const auto* carried = boost::any_cast<std::pair<int, int>>(&s.payload);
    std::pair<int, int> range;
    if (s.repeat == 0 || carried == nullptr)
    {
        int source = 0;
        if (view.open_panel_index >= 0)
            source = view.open_panel_index;
        else if (s.value == -2)
            source = std::max(std::min(surface.caret_lane() + 1, lanes - 1), 0);
        else
            source = clamp_lane(view, surface.hover_lane());
        range = { source, source + 1 };
    }
    else
        range = *carried;
    const auto [source, target] = range;
    if (source < 0 || source >= lanes)
        return s;
    const double beat = surface.caret_beat();
    surface.edit_mode(surface_node::select);
    auto& original = surface.lanes()[std::size_t(source)]->track;
    const bool soloed = original.solo.load();
    if (view.open_panel_index >= 0)
        view.toggle_track_panel(view.open_panel_index);
    auto& copy = surface.copy_track_node(original);
    const int copyIndex = static_cast<int>(surface.lanes().size()) - 1;
    if (copyIndex != target)
        surface.move_track_node(copy.track, target);
    if (soloed)
        view.solo.solo_list.push_back(copy.track.id());
    surface.caret(target, beat);
    surface.scroll_to_follow_caret(surface_node::both);
    s.payload = std::make_pair(source, target + 1);
    return s;
}

} // namespace event_surface::commands
