// The Transport menu's commands, the add-track commands, the lane rules all
// commands share, and Undo and Redo.
#include "application/document.h"
#include "arrangement/add_track_button.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface/surface_node.h"
#include "arrangement/transport_panel.h"
#include "audio/transport.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/rotary_slider.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"

#include <algorithm>

namespace event_surface::commands {

bool dragging(const arrangement_view& view)
{
    return view.stage_ptr->mouse_dragging();
}

int clamp_lane(const arrangement_view& view, int lane)
{
    const int lanes = static_cast<int>(view.surface().lanes().size());
    return std::max(std::min(lane, lanes - 1), 0);
}

int caret_or_pointer_lane(const arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    if (arg == -2 || surface.keyboard_navigation())
        return clamp_lane(view, surface.caret_lane());
    const auto p = surface.global_transform().map_inverse(view.stage_ptr->last_pointer_position());
    return clamp_lane(view, static_cast<int>(p.y));
}

int caret_or_hover_lane(const arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    return arg == -2 ? clamp_lane(view, surface.caret_lane()) : surface.hover_lane();
}

int caret_panel_or_hover_lane(const arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    if (arg == -2)
        return clamp_lane(view, surface.caret_lane());
    return clamp_lane(view, view.open_panel_index >= 0 ? view.open_panel_index : surface.hover_lane());
}

void undo(arrangement_view& view)
{
    view.stage_ptr->undo();
}

void redo(arrangement_view& view)
{
    view.stage_ptr->redo();
}

namespace {

/// Flips a toggle through its own change handler, as a click does.
void flip(kiv::image_toggle_button* toggle)
{
    if (toggle != nullptr)
        toggle->active(!toggle->active());
}

} // namespace

void play_stop(arrangement_view& view)
{
    flip(view.surface().transport_ui().play);
}

void record(arrangement_view& view)
{
    flip(view.surface().transport_ui().record);
}

void toggle_visual_metronome(arrangement_view& view)
{
    flip(view.surface().transport_ui().metronome);
}

void rewind(arrangement_view& view)
{
    view.surface().rewind();
}

void toggle_snap(arrangement_view& view)
{
    auto& surface = view.surface();
    auto* snap = surface.snap_button();
    const bool on = !surface.snap_to_grid();
    if (snap == nullptr)
    {
        surface.snap_to_grid(on);
        return;
    }
    snap->set_active_silently(on);
    if (snap->on_toggle)
        snap->on_toggle(on);
    if (snap->state == 0 || snap->state == 3)
        snap->switch_to(on ? 3 : 0);
}

void set_tempo(arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    auto& transport = *view.document().transport;
    if (transport.state.load() == Audio::TransportState::Recording)
        return;
    const auto& ui = surface.transport_ui();
    if (arg < 0)
    {
        if (ui.tempo_field != nullptr)
            ui.tempo_field->edit();
        return;
    }
    int tempo = static_cast<int>(transport.bpm.load());
    switch (arg)
    {
    case 0: tempo -= 10; break;
    case 1: tempo += 10; break;
    case 2: tempo -= 1; break;
    case 3: tempo += 1; break;
    default: break;
    }
    tempo = std::clamp(tempo, 60, 230);
    (void)transport.postCommand(Audio::TransportCommand::SetTempo, double(tempo));
    if (ui.tempo_control != nullptr)
        ui.tempo_control->value = tempo;
    view.stage_ptr->flash_message("Tempo: " + std::to_string(tempo) + " bpm", kiv::colors::vantor_blue);
    if (ui.tempo_field != nullptr)
        ui.tempo_field->text(std::to_string(tempo), false);
}

void edit_song_length(arrangement_view& view)
{
    if (auto* field = view.surface().transport_ui().song_length)
        field->edit();
}

void move_left(arrangement_view& view)
{
    view.surface().edit_mode(surface_node::select);
    view.surface().move_caret_left(0);
}

void move_right(arrangement_view& view)
{
    view.surface().move_caret_right(0);
}

void move_up(arrangement_view& view)
{
    view.surface().move_caret_up(0);
}

void move_down(arrangement_view& view)
{
    view.surface().move_caret_down(0);
}

void add_track(arrangement_view& view, int arg, int trackType)
{
    if (view.open_panel_index >= 0)
        view.toggle_track_panel(view.open_panel_index);
    auto& surface = view.surface();
    const int lane = caret_or_hover_lane(view, arg);
    const double beat = surface.caret_beat();
    const int lanes = static_cast<int>(surface.lanes().size());
    auto& added = view.create_track_ui(static_cast<Audio::Track::Type>(trackType));
    if (static_cast<unsigned>(lane) < static_cast<unsigned>(lanes))
    {
        surface.move_track_node(added.track, lane + 1);
        surface.caret(lane + 1, beat);
    }
    if (trackType == Audio::Track::instrument)
    {
        added.add_insert("Test Note");
        added.track.manualName = false;
    }
}

} // namespace event_surface::commands
