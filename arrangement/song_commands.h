#pragma once
// The song's commands as the menu tree calls them: each takes the view and,
// for integer commands, the index of the gesture alternative that matched
// (-2 from a menu); step commands take and return the gesture's state.
// Every command is safe in a song without tracks. Main thread only.
#include "ui_toolkit/menu_item.h"

namespace event_surface {

class arrangement_view;

namespace commands {

using state = kiv::handler::state;

/// True while the mouse is dragged: most commands then do nothing.
bool dragging(const arrangement_view& view);

// -- the lane a command acts on ----------------------------------------------------

/// The caret's lane from a menu or after keyboard navigation, else the lane under the pointer; clamped.
int caret_or_pointer_lane(const arrangement_view& view, int arg);
/// The caret's lane (clamped) from a menu, else the hover lane (not clamped).
int caret_or_hover_lane(const arrangement_view& view, int arg);
/// The caret's lane from a menu, else the open panel's lane, else the hover lane; clamped.
int caret_panel_or_hover_lane(const arrangement_view& view, int arg);
/// `lane` held to the lanes: the last lane at most, then 0 at least.
int clamp_lane(const arrangement_view& view, int lane);

// -- Edit ------------------------------------------------------------------------------
void undo(arrangement_view& view);
void redo(arrangement_view& view);
void cut(arrangement_view& view);
void copy(arrangement_view& view);
void paste(arrangement_view& view, int arg);
void paste_special(arrangement_view& view);
void delete_backward(arrangement_view& view);
void delete_forward(arrangement_view& view);
void select_all(arrangement_view& view, int arg);
void clear_selection_or_loop(arrangement_view& view);

// -- View --------------------------------------------------------------------------------
void zoom_time(arrangement_view& view, int arg);
void zoom_vertical(arrangement_view& view, int arg);
void zoom_combined(arrangement_view& view, int arg);

// -- Track -------------------------------------------------------------------------------
void add_track(arrangement_view& view, int arg, int trackType);
void rename_track(arrangement_view& view, int arg);
void toggle_solo(arrangement_view& view, int arg);
void toggle_power(arrangement_view& view, int arg);
void cycle_audition(arrangement_view& view, int arg);
void unsolo_all(arrangement_view& view);
void toggle_track_panel(arrangement_view& view, int arg);
void next_track_panel(arrangement_view& view, int arg);
state volume_step(arrangement_view& view, state s);
void show_primary_plugin_ui(arrangement_view& view, int arg);
state duplicate_track(arrangement_view& view, state s);
void delete_track(arrangement_view& view, int arg);

// -- Song --------------------------------------------------------------------------------
state draw_record_loop(arrangement_view& view, state s);
state draw_play_loop(arrangement_view& view, state s);
void name_or_choose_loop(arrangement_view& view);
void set_reference_clips(arrangement_view& view);
void reset_to_reference_clips(arrangement_view& view);
void empty_clips(arrangement_view& view);
state select_range(arrangement_view& view, state s);
state smart_move(arrangement_view& view, state s);
void fill_time(arrangement_view& view, int arg);
void lock_regions(arrangement_view& view, int arg);

// -- Transport -------------------------------------------------------------------------
void play_stop(arrangement_view& view);
void record(arrangement_view& view);
void rewind(arrangement_view& view);
void toggle_global_loop(arrangement_view& view, int arg);
void toggle_snap(arrangement_view& view);
void toggle_visual_metronome(arrangement_view& view);
void set_tempo(arrangement_view& view, int arg);
void edit_song_length(arrangement_view& view);
void move_left(arrangement_view& view);
void move_right(arrangement_view& view);
void move_up(arrangement_view& view);
void move_down(arrangement_view& view);

} // namespace commands

} // namespace event_surface
