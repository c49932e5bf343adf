// The song's command tree: five submenus whose items are at once the menu
// bar's entries, the keyboard's shortcuts over the song and the context
// menu. Built once per view, copied on every later call.
#include "arrangement/arrangement_view.h"
#include "arrangement/song_commands.h"

namespace event_surface {

namespace {

using kiv::menu_item_t;
namespace c = commands;

/// Commands that do nothing while the mouse is dragged.
kiv::plain_action guarded(arrangement_view* v, void (*f)(arrangement_view&))
{
    return [v, f] {
        if (!c::dragging(*v))
            f(*v);
    };
}

kiv::integer_action guarded(arrangement_view* v, void (*f)(arrangement_view&, int))
{
    return [v, f](int arg) {
        if (!c::dragging(*v))
            f(*v, arg);
    };
}

kiv::gesture_step stepping(arrangement_view* v, c::state (*f)(arrangement_view&, c::state))
{
    return [v, f](c::state s) { return f(*v, std::move(s)); };
}

menu_item_t item(const char* text, const char* gesture, kiv::plain_action a)
{
    return menu_item_t(text, gesture, {}, std::move(a));
}
menu_item_t item(const char* text, const char* gesture, kiv::integer_action a)
{
    return menu_item_t(text, gesture, {}, std::move(a));
}
menu_item_t item(const char* text, const char* gesture, kiv::gesture_step a)
{
    return menu_item_t(text, gesture, {}, std::move(a));
}

kiv::integer_action add_track(arrangement_view* v, int type)
{
    return [v, type](int arg) {
        if (!c::dragging(*v))
            c::add_track(*v, arg, type);
    };
}

} // namespace

std::vector<kiv::menu_item_t> arrangement_view::menu()
{
    if (!menu_items.empty())
        return menu_items;
    arrangement_view* v = this;
    const auto& sep = kiv::menu_separator;

    menu_item_t edit("Edit",
                     { item("Undo", "z", guarded(v, c::undo)), item("Redo", "<shift>+z...", guarded(v, c::redo)), sep,
                       item("Cut", "x|{<cmd>+x}", guarded(v, c::cut)), item("Copy", "c|{<cmd>+c}", guarded(v, c::copy)),
                       item("Paste", "v|{<cmd>+v}", guarded(v, c::paste)),
                       item("Paste Special", "<shift>+v...", guarded(v, c::paste_special)),
                       item("Delete", "<del>", guarded(v, c::delete_backward)),
                       item("Forward delete", "<fwd_del>", guarded(v, c::delete_forward)), sep,
                       item("Select All", "a", guarded(v, c::select_all)),
                       item("Clear Selection/Global Loop", "<esc>", guarded(v, c::clear_selection_or_loop)) });

    // Zooming acts during a drag too.
    menu_item_t view("View", { item("Zoom time in/out", "<cmd>+(<down>|<up>)...",
                                    kiv::integer_action([v](int arg) { c::zoom_time(*v, arg); })),
                               item("Zoom vertical in/out", "<alt>+(<down>|<up>)...",
                                    kiv::integer_action([v](int arg) { c::zoom_vertical(*v, arg); })),
                               item("Zoom combined in/out",
                                    "<cmd>+<alt>+(<down>|<up>)...|{<alt>+<cmd>+(<down>|<up>)...}",
                                    kiv::integer_action([v](int arg) { c::zoom_combined(*v, arg); })) });

    menu_item_t track(
        "Track",
        { item("Add audio track", "tna", add_track(v, 0)), item("Add instrument track", "tni", add_track(v, 1)),
          item("Add midi track", "tnm", add_track(v, 2)), item("Add command track", "tnt", add_track(v, 3)),
          item("Add control track", "tnc", add_track(v, 4)), sep,
          item("Rename...", "tr", guarded(v, c::rename_track)),
          item("Toggle solo", "{t+s...}|ts", guarded(v, c::toggle_solo)),
          item("Toggle power", "{t+p...}|tp", guarded(v, c::toggle_power)),
          item("Cycle audition type...", "{t+a...}|ta", guarded(v, c::cycle_audition)),
          item("Unsolo all tracks", "tu", kiv::integer_action([v](int) {
                   if (!c::dragging(*v))
                       c::unsolo_all(*v);
               })),
          sep, item("Toggle track panel", "tt", guarded(v, c::toggle_track_panel)),
          item("Next/Previous track panel", "t+(<down>|<up>)...|{t(<down>|<up>)}", guarded(v, c::next_track_panel)),
          item("Increase/Decrease volume", "g+(<left>|<right>|<down>|<up>)...|{g(<left>|<right>|<down>|<up>)}",
               stepping(v, c::volume_step)),
          item("Show primary plugin UI...", "tii", guarded(v, c::show_primary_plugin_ui)), sep,
          item("Duplicate track", "{t+v...}|tv", stepping(v, c::duplicate_track)),
          item("Delete track...", "{t+<del>...}|t<del>|{t+<fwd_del>...}|{t<fwd_del>}", guarded(v, c::delete_track)) });

    menu_item_t song("Song",
                     { item("Draw Record Loop", "<cmd>+(<left>|<right>)...", stepping(v, c::draw_record_loop)),
                       item("Draw Play Loop", "<alt>+(<left>|<right>)...", stepping(v, c::draw_play_loop)),
                       item("Name/Choose Loop", "n", kiv::plain_action([v] { c::name_or_choose_loop(*v); })),
                       item("Set reference clips", "ss", guarded(v, c::set_reference_clips)),
                       item("Reset to reference clips", "sr", guarded(v, c::reset_to_reference_clips)),
                       item("Empty clips", "p<del>", guarded(v, c::empty_clips)),
                       item("Select Range", "<shift>+(<left>|<right>|<down>|<up>|{<ctrl>})...",
                            stepping(v, c::select_range)),
                       item("Smart move/Zoom", "e+(<left>|<right>|<down>|<up>)...", stepping(v, c::smart_move)),
                       item("Fill time looping", "ff", guarded(v, c::fill_time)),
                       item("Lock/Unlock region(s)", "l", guarded(v, c::lock_regions)) });

    menu_item_t transport("Transport",
                          { item("Play/Stop", "<space>", guarded(v, c::play_stop)),
                            item("Record", "<ret>", guarded(v, c::record)), item("Rewind", "r", guarded(v, c::rewind)),
                            sep, item("Toggle global loop", "gg", guarded(v, c::toggle_global_loop)),
                            item("Toggle snap to grid", "fq", guarded(v, c::toggle_snap)),
                            item("Toggle visual metronome", "m", guarded(v, c::toggle_visual_metronome)),
                            item("Set tempo", "b+(<left>|<right>|<down>|<up>)...", guarded(v, c::set_tempo)),
                            item("Edit song length", "", guarded(v, c::edit_song_length)), sep,
                            item("Move left", "<left>", guarded(v, c::move_left)),
                            item("Move right", "<right>", guarded(v, c::move_right)),
                            item("Move up", "<up>", guarded(v, c::move_up)),
                            item("Move down", "<down>", guarded(v, c::move_down)) });

    menu_items = { std::move(edit), std::move(view), std::move(track), std::move(song), std::move(transport) };
    return menu_items;
}

} // namespace event_surface
